// A URL downloaded to a file, the time texts of a time service, and the
// messages to a machine or user of the network.
#include "comms/network/adds_net.h"
#include "comms/network/http_text.h"
#include "comms/network/net_text.h"
#include "core/base/text_tools.h"
#include "core/base/win1252.h"
#include "core/datetime/adds_datetime.h"
#include "core/files/os_file.h"

bool AddsNet::NET_DownloadFile(const std::string& URL, const std::string& LocalFilename) {
  std::string url = URL;
  for (int hop = 0; hop < 5; ++hop) {  // a few redirections are followed
    std::string rest = url;
    if (size_t p = rest.find("://"); p != std::string::npos) {
      if (!win1252::EqualsNoCase(rest.substr(0, p), "http")) return false;  // only plain HTTP is spoken here
      rest = rest.substr(p + 3);
    }
    const std::string hostPort = rest.substr(0, rest.find('/'));
    if (hostPort.empty() || nettext::HasLineBreak(hostPort)) return false;
    SocketXCtl socket;
    // Servers that keep several sites on one address need the Host line.
    // A file still coming at the time-out is no download.
    auto reply = NET_HTTPget(socket, url, "", "", 60, "Host: " + hostPort, nullptr, false, HTTPTimeOut::Fail);
    if (!reply || reply->rfind("Error: (", 0) == 0) return false;
    const int status = httptext::StatusCode(*reply);
    if (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) {
      std::string location = httptext::HeaderValue(*reply, "Location");
      if (location.empty()) return false;
      url = location[0] == '/' ? "http://" + hostPort + location : location;
      continue;
    }
    if (status != 200) return false;
    // An answer cut short by its peer or the time-out is no download, and
    // only its content is the file, never the chunks' framing or bytes
    // past the announced length.
    std::string content;
    if (!httptext::Content(*reply, content)) return false;
    return osfile::WriteAtomic(LocalFilename, content);
  }
  return false;
}

DateTime AddsNet::NET_TIMEFormatDateTime(const std::string& NetTime) {
  const std::string date = tools::TrimBlanks(NetTime.size() > 5 ? NetTime.substr(5, 12) : "");
  const std::string time = tools::TrimBlanks(NetTime.size() > 16 ? NetTime.substr(16, 9) : "");
  DateTime value;
  if (!date.empty() && !time.empty() && AddsDateTime::Var_IsDate(date) && AddsDateTime::Var_IsDate(time) &&
      AddsDateTime::Var_IsDate(date + " " + time, &value))
    return value;
  return DateTime::Now();
}

DateTime AddsNet::NET_TIME(SocketXCtl& /*SocketX*/) {
  // No time service is queried; the zero date says so, without a box.
  return DateTime();
}

std::string AddsNet::NET_MailslotSend(NET_MailslotMessage& message) {
  if (message.Message.empty()) return "No message specified; nothing to do.";
  // An empty recipient stays empty: there is no default machine to send to.
  if (message.From.empty()) message.From = "Mailslot System Message";
  // There is no messenger mailslot on this system.
  return "Error enviando el mensaje.";
}

bool AddsNet::NET_SendMessage(const std::string& tFrom, const std::string& tTo, const std::string& tMessage) {
  // An empty message is sent nowhere, so it is not reported as sent.
  if (tMessage.empty()) return false;
  NET_MailslotMessage m{tFrom, tTo, tMessage};
  return NET_MailslotSend(m).find("Error") == std::string::npos;
}

bool AddsNet::NET_BroadcastMessage(const std::string& /*UserOrMachine*/, const std::string& /*pFromName*/,
                                   const std::string& /*message*/) {
  return false;  // no network message service here
}
