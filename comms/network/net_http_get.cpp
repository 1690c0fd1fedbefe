// The HTTP GET client: one HTTP/1.0 request through the caller's socket
// control, the raw answer back.
#include <algorithm>
#include <cerrno>

#include "comms/network/adds_net.h"
#include "comms/network/http_text.h"
#include "comms/network/net_text.h"
#include "comms/network/net_wait.h"
#include "core/base/win1252.h"

namespace {

struct Address {
  std::string host;
  long long port = 0;
  std::string page;
};

// host, port and page of [scheme "://"] host [":" port] ["/" page].
Address SplitAddress(const std::string& pHost) {
  Address a;
  std::string rest = pHost;
  std::string scheme;
  a.host = pHost;
  if (size_t p = rest.find("://"); p != std::string::npos) {
    scheme = win1252::Upper(rest.substr(0, p));
    rest = rest.substr(p + 3);
  }
  if (size_t colon = rest.find(':'); colon != std::string::npos) {
    a.host = rest.substr(0, colon);
    rest = rest.substr(colon + 1);
    if (size_t slash = rest.find('/'); slash != std::string::npos) {
      a.port = nettext::LeadingNumber(rest.substr(0, slash));
      rest = rest.substr(slash + 1);
    } else {
      a.port = nettext::LeadingNumber(rest);
      rest.clear();
    }
    if (a.port == 0) a.port = 80;
  } else {
    size_t slash = rest.find('/');
    a.host = slash == std::string::npos ? std::string() : rest.substr(0, slash);
    if (slash != std::string::npos) rest = rest.substr(slash + 1);
    if (a.host.empty()) {
      a.host = rest;
      rest.clear();
    }
    a.port = scheme == "FTP" ? 21 : 80;
  }
  if (!rest.empty()) a.page = "/" + rest;
  return a;
}

struct Failure {
  int number;
  std::string description;
};

std::string ErrorText(const Failure& f) {
  return "Error: (" + std::to_string(f.number) + ") " + f.description;
}

// How long the rest of an answer may pause once its end marker has come
// before the length it announced.
constexpr pump::Millis kRestAfterMarkerMs = 1000;

Failure ShortAnswer(long long received, long long announced, bool closed, bool timedOut) {
  const std::string counts = " (llegaron " + std::to_string(received) + " de " +
                             std::to_string(announced > 0 ? announced : 0) + " bytes)";
  if (timedOut)
    return {ETIMEDOUT, win1252::FromUtf8("La respuesta no llegó entera en el tiempo de espera") + counts};
  if (closed)
    return {ECONNRESET,
            win1252::FromUtf8("El servidor cerró la conexión antes del final de la respuesta") + counts};
  return {EPROTO, win1252::FromUtf8("La respuesta terminó antes de la longitud anunciada") + counts};
}

Failure CutInItsHeaderBlock(long long received) {
  return {ECONNRESET, win1252::FromUtf8("La respuesta terminó antes del final de su cabecera (llegaron ") +
                          std::to_string(received) + " bytes)"};
}

Failure DifferingLengths(const std::string& response) {
  return {EPROTO, win1252::FromUtf8("La respuesta anuncia longitudes distintas (Content-Length: ") +
                      httptext::HeaderList(response, "Content-Length") + ")"};
}

Failure CutByTheTimeOut(long long received) {
  return {ETIMEDOUT, win1252::FromUtf8("La respuesta no terminó en el tiempo de espera (llegaron ") +
                         std::to_string(received) + " bytes)"};
}

void ShowProgress(ProgressLabel* label, bool percent, long long received, long long announced) {
  if (!label) return;
  std::string prefix = label->Tag();
  if (!prefix.empty()) prefix += " ";
  if (percent)
    label->SetCaption(prefix + (announced > 0 ? std::to_string(received * 100 / announced) : "?") + "%");
  else
    label->SetCaption(prefix + std::to_string(received) + "/" + std::to_string(announced));
  label->Refresh();
}

}  // namespace

std::optional<std::string> AddsNet::NET_HTTPget(SocketXCtl& SocketX, const std::string& pHost,
                                                const std::string& pPage, const std::string& pPort,
                                                int pTimeOut,
                                                const std::optional<std::string>& AditionalHeaderContent,
                                                ProgressLabel* StatusLabel, bool StatusInPercentMode,
                                                HTTPTimeOut AtTimeOut) {
  std::optional<std::string> result;
  std::optional<Failure> failure;
  auto socketFailure = [&] { failure = Failure{SocketX.LastError(), SocketX.LastErrorText()}; };

  Address a = SplitAddress(pHost);
  if (!pPort.empty() && !nettext::WholeNumber(pPort, a.port))
    failure = Failure{13, win1252::FromUtf8("El puerto no es un número: ") + pPort};
  if (!pPage.empty()) a.page = pPage;
  // The extra header is one line: a line break in it would add lines of
  // its own to the request.
  if (!failure && AditionalHeaderContent && nettext::HasLineBreak(*AditionalHeaderContent))
    failure = Failure{22, win1252::FromUtf8("La cabecera adicional tiene saltos de línea")};

  bool connected = false;
  if (!failure) {
    if (SocketX.State() != SocketXCtl::kClosed) SocketX.Close();
    pump::ProcessEvents();
    SocketX.SocketType = SocketXCtl::kStream;
    SocketX.EventMask = 63;
    SocketX.LingerEnabled = true;
    SocketX.LingerMode = 0;
    SocketX.LingerTime = 1;
    SocketX.Blocking = false;
    SocketX.ReuseAddressEnabled = true;
    pump::ProcessEvents();
    if (NET_IPNumberIsValid(a.host)) {
      SocketX.RemoteNameAddrXlate = false;
      SocketX.RemoteName = "";
      SocketX.RemoteAddress = a.host;
    } else {
      SocketX.RemoteNameAddrXlate = true;
      SocketX.RemoteAddress = "";
      SocketX.RemoteName = a.host;
    }
    SocketX.RemotePort = a.port;
    SocketX.LocalPort = 0;
    SocketX.LocalAddress = "0.0.0.0";
    pump::ProcessEvents();
    if (!SocketX.Create()) {
      socketFailure();
    } else {
      netwait::Until([&] { return SocketX.State() == SocketXCtl::kCreated; }, 20000);
      if (!SocketX.Connect()) {
        socketFailure();
      } else {
        connected = netwait::Connected(SocketX, 10000);
      }
    }
  }

  if (!failure && connected) {
    std::string request = "GET " + httptext::RequestTarget(a.page) + " HTTP/1.0\r\n";
    request += "Accept: text/plain\r\n";
    request += "Accept-Language: en-us\r\n";
    request += "User-Agent: Mozilla/4.0 (compatible; MSIE 5.0; Windows 98; DigExt)\r\n";
    if (AditionalHeaderContent) request += *AditionalHeaderContent + "\r\n";
    request += "Connection: Keep-Alive\r\n\r\n";
    if (!SocketX.Send(request)) {
      socketFailure();
    } else {
      const long long length = static_cast<long long>(request.size());
      netwait::Until([&] { return SocketX.BytesSent() >= length; }, 10000);
    }
  }

  if (!failure && connected) {
    std::string response;
    httptext::ReplyReader reader;
    const pump::Millis deadline = pump::Now() + (pTimeOut == 0 ? 10 : pTimeOut) * 1000LL;
    pump::Millis lastData = pump::Now();
    auto whole = [&] { return reader.Complete(response) && !reader.Short(response); };
    // Still open at the deadline, with nothing that ended the answer.
    bool cut = false;
    for (;;) {
      // An end marker ends the answer even before its announced length:
      // the rest is taken only while it keeps coming.
      if (reader.LengthsDiffer() ||
          (reader.Complete(response) &&
           (!reader.Short(response) || pump::Now() - lastData >= kRestAfterMarkerMs)))
        break;
      while (SocketX.ReceiveReadyCount() > 0) {
        response += SocketX.Receive();
        lastData = pump::Now();
        reader.Update(response);
        ShowProgress(StatusLabel, StatusInPercentMode, static_cast<long long>(response.size()),
                     reader.Announced());
        // A peer that never pauses must not keep the call past its deadline.
        if (pump::Now() >= deadline || whole() || reader.LengthsDiffer()) break;
      }
      if (SocketX.State() != SocketXCtl::kConnected || pump::Now() >= deadline) {
        const bool open = SocketX.State() == SocketXCtl::kConnected;
        if (SocketX.ReceiveReadyCount() > 0) {
          response += SocketX.Receive();
          reader.Update(response);
        }
        cut = open && !reader.Complete(response);
        break;
      }
      pump::ProcessEvents();
      pump::Sleep(10);
    }
    // An answer cut short of the length it announced, or inside its header
    // block, is no answer: a part of a file or of a list must never pass
    // for the whole, nor a status line for an answer.  Two lengths leave
    // no way to tell where the answer ends.
    if (reader.LengthsDiffer())
      failure = DifferingLengths(response);
    else if (reader.Short(response))
      failure = ShortAnswer(reader.BodyReceived(response), reader.Announced(),
                            SocketX.State() != SocketXCtl::kConnected, pump::Now() >= deadline);
    else if (cut && AtTimeOut == HTTPTimeOut::Fail && !response.empty())  // nothing at all: no answer
      failure = CutByTheTimeOut(static_cast<long long>(response.size()));
    else if (!cut && reader.HeaderCut(response))
      failure = CutInItsHeaderBlock(static_cast<long long>(response.size()));
    else
      result = std::move(response);
  }

  // Closing, after a failure as well.
  if (StatusLabel) {
    StatusLabel->SetCaption("");
    StatusLabel->Refresh();
  }
  if (failure) result = ErrorText(*failure);
  if (SocketX.ReceiveReadyCount() > 0) SocketX.Receive();
  netwait::CloseAndSettle(SocketX, 0.5);
  return result;
}
