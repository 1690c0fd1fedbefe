// The form post of a message: one URL-encoded HTTP/1.0 POST through the
// caller's socket control, and the reply read for the caller's texts.
#include "comms/network/adds_net.h"
#include "comms/network/http_text.h"
#include "comms/network/net_text.h"
#include "comms/network/net_wait.h"
#include "core/base/text_tools.h"
#include "core/convert/adds_convert.h"
#include "core/datetime/adds_datetime.h"

namespace {

// An empty needle matches nothing here, although find() would report it at position 0. An empty
// fail or delayed text therefore never decides a reply.
bool Contains(std::string_view hay, const std::string& needle) {
  return !needle.empty() && hay.find(needle) != std::string_view::npos;
}

// The status line and the body, where a reply says what became of the
// post; the other header lines (dates, lengths) say nothing about it.
bool Says(const std::string& reply, const std::string& text) {
  // A negative code means no status line was recognised, so the whole reply is searched as plain
  // text.
  if (httptext::StatusCode(reply) < 0) return Contains(reply, text);
  std::string_view statusLine(reply);
  // Without a line end, find() gives npos and the view keeps the whole reply.
  statusLine = statusLine.substr(0, statusLine.find("\r\n"));
  return Contains(statusLine, text) || Contains(httptext::Body(reply), text);
}

}  // namespace

// Returns -1 for success, 0 for a refusal, a time-out or a close without a deciding text, -5 for a
// delayed post, and -2 for a bad address or a socket call that failed. The raw reply is left in
// POST_SendMensaje_Response whatever the result.
int AddsNet::POST_SendMensaje(SocketXCtl& SocketX, const std::string& URLCGI, const std::string& VarCodigo,
                              const std::string& ValueCodigo, const std::string& VarMensaje,
                              std::string& ValueMensaje, const std::string& VarFirma,
                              const std::string& ValueFirma, const std::optional<std::string>& StrResponseOK,
                              const std::string& StrResponseFAIL, const std::string& VarAdic1,
                              const std::string& ValueAdic1, const std::string& VarAdic2,
                              const std::string& ValueAdic2, const std::string& VarAdic3,
                              const std::string& ValueAdic3, const std::string& VarAdic4,
                              const std::string& ValueAdic4, const std::string& VarAdic5,
                              const std::string& ValueAdic5, const std::string& VarAdic6,
                              const std::string& ValueAdic6, const std::string& StrResponseDELAYED,
                              int pTimeOut, const std::string& pReferer) {
  const bool statusIsSuccess = !StrResponseOK;  // the default "200" is the reply's status
  const std::string okText = StrResponseOK ? *StrResponseOK : "200";
  // A given but blank success text matches no reply; instead, the end of the connection is what
  // counts as success.
  const bool okBlank = tools::TrimBlanks(okText).empty();
  int result = 0;
  bool failed = false;
  std::string reply;

  SocketX.EventMask = 63;
  SocketX.LingerEnabled = true;
  SocketX.LingerMode = 1;
  SocketX.LingerTime = 2;
  SocketX.Blocking = false;
  SocketX.ReuseAddressEnabled = true;

  // Address: the third "/" field is host[:port]; the path is what follows it.
  std::string host;
  std::string path;
  long long port = 80;
  {
    size_t start = 0;
    for (int field = 1; field < 3 && start != std::string::npos; ++field) {
      size_t slash = URLCGI.find('/', start);
      start = slash == std::string::npos ? slash : slash + 1;
    }
    if (start != std::string::npos) {
      size_t slash = URLCGI.find('/', start);
      host = URLCGI.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      if (slash != std::string::npos) path = URLCGI.substr(slash);
    }
    if (size_t colon = host.find(':'); colon != std::string::npos) {
      std::string portText = host.substr(colon + 1);
      host = host.substr(0, colon);
      // "host:" and "host:0" both end up with port 80; a port text that is not a whole number ends
      // the call with -2.
      if (!portText.empty() && !nettext::WholeNumber(portText, port)) failed = true;
      if (port == 0) port = 80;
    }
  }
  // Host and Referer are header values: a line break in them would add
  // header lines of the caller's input.
  if (nettext::HasLineBreak(host) || nettext::HasLineBreak(pReferer)) failed = true;

  if (!failed) {
    if (SocketX.State() != SocketXCtl::kClosed) SocketX.Close();
    // The filtered text goes back into the caller's own string, and only once the address has been
    // accepted.
    ValueMensaje = AddsConvert::Var_FiltraCaracteres(ValueMensaje);

    std::string body = VarCodigo + "=" + ValueCodigo + "&" + VarMensaje + "=" + URL_Encode(ValueMensaje);
    const std::pair<const std::string*, const std::string*> pairs[] = {
        {&VarFirma, &ValueFirma}, {&VarAdic1, &ValueAdic1}, {&VarAdic2, &ValueAdic2},
        {&VarAdic3, &ValueAdic3}, {&VarAdic4, &ValueAdic4}, {&VarAdic5, &ValueAdic5},
        {&VarAdic6, &ValueAdic6}};
    // A pair with an empty name is left out; a named pair with an empty value is still sent, as
    // "name=".
    for (const auto& [name, value] : pairs)
      if (!name->empty()) body += "&" + *name + "=" + URL_Encode(*value);

    std::string request = "POST " + httptext::RequestTarget(path) + " HTTP/1.0\r\n";
    request +=
        "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/vnd.ms-excel, "
        "application/msword, */*\r\n";
    request += "Accept-Language: es-ar\r\n";
    request += "Content-Type: application/x-www-form-urlencoded\r\n";
    request += "Accept-Encoding: gzip , deflate\r\n";
    request += "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n";
    request += "Connection: Keep-Alive\r\n";
    request += "Cache-Control: no-cache\r\n";
    request += "Host: " + host + "\r\n";
    if (!pReferer.empty()) request += "Referer: " + pReferer + "\r\n";
    // The length counts the body alone: "a=1&b=2" gives 7, and the line end sent after it is not
    // included.
    request += "Content-length: " + std::to_string(body.size()) + "\r\n\r\n";
    request += body + "\r\n";

    if (SocketX.State() != SocketXCtl::kClosed) SocketX.Close();
    // Bytes left from an earlier exchange are dropped, since the loop below would add them to this
    // reply.
    if (SocketX.ReceiveReadyCount() > 0) SocketX.Receive();
    // The limit is in seconds and is applied twice in full: to the wait for the socket's creation,
    // then to the reply, counted from after the send.
    const pump::Millis timeoutMs = static_cast<pump::Millis>(pTimeOut) * 1000;
    if (!SocketX.Create()) failed = true;
    if (!failed) netwait::Until([&] { return SocketX.State() == SocketXCtl::kCreated; }, timeoutMs);
    // A wait that runs out is not a failed call: nothing is sent and the result stays 0, not -2.
    // The same holds for the connection below.
    if (!failed && SocketX.State() == SocketXCtl::kCreated) {
      if (!SocketX.Connect(host, port)) {
        failed = true;
      } else {
        netwait::Connected(SocketX, 30000);
      }
    }
    if (!failed && SocketX.State() == SocketXCtl::kConnected) {
      if (!SocketX.Send(request)) failed = true;
      const pump::Millis deadline = pump::Now() + timeoutMs;
      while (!failed) {
        pump::ProcessEvents();
        if (pump::Now() >= deadline) {
          result = 0;
          break;
        }
        // What has arrived is read before the end of the connection is
        // judged, so that a reply followed at once by the peer's close
        // counts.
        if (SocketX.State() != SocketXCtl::kConnected && SocketX.ReceiveReadyCount() == 0) {
          // A close with no reply at all also lands here as -1, because its negative status is
          // below 300.
          if (okBlank) {
            // Any end of the exchange is success, unless the reply's status
            // says the post was refused.
            result = httptext::StatusCode(reply) >= 300 ? 0 : -1;
            break;
          }
          result = 0;
          break;
        }
        if (SocketX.ReceiveReadyCount() > 0) {
          // The deadline is tested here too, so a peer that keeps sending cannot hold the inner
          // loop.
          while (SocketX.ReceiveReadyCount() > 0 && pump::Now() < deadline) {
            reply += SocketX.Receive();
            AddsDateTime::DateTime_PausaTimer(3);
          }
          // Everything received so far is judged again on each pass, so a text split between two
          // reads is still found.
          const int status = httptext::StatusCode(reply);
          const bool success = status < 0 || (status >= 200 && status < 300);
          bool found = true;
          // Success is tried first, then refusal, then delay, so the earlier one wins when several
          // texts appear. By default only status 200 will do, not 204. A caller's own text counts
          // with a 2xx status or no status line, so a 404 page containing it is no success.
          if (!okBlank && (statusIsSuccess ? status == 200 : success && Says(reply, okText)))
            result = -1;
          else if (Says(reply, StrResponseFAIL))
            result = 0;
          else if (Says(reply, StrResponseDELAYED))
            result = -5;
          else
            found = false;
          if (found) {
            // This last piece only completes the stored reply; the result is already decided.
            if (SocketX.ReceiveReadyCount() > 0) reply += SocketX.Receive();
            break;
          }
        }
        pump::ProcessEvents();
        pump::Sleep(10);
      }
    }
  }
  if (failed) result = -2;

  // Closing; nothing here fails.
  if (SocketX.ReceiveReadyCount() > 0) reply += SocketX.Receive();
  // Stored after the final read and on failure too, so a failed call replaces the text of the
  // previous post.
  POST_SendMensaje_Response = reply;
  netwait::CloseAndSettle(SocketX, 1);
  return result;
}
