#pragma once
// AddsNet: the members of the utility class for HTTP, UDP, URL encoding,
// network names, shares and lists.
#include <optional>
#include <string>
#include <vector>

#include "comms/http_server_ctl.h"
#include "comms/socket_xctl.h"

// A label that shows the progress of a download: its Tag is the prefix of
// the text, Caption the text shown, Refresh redraws it.
class ProgressLabel {
 public:
  virtual ~ProgressLabel() = default;
  virtual std::string Tag() const = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void Refresh() = 0;
};

// One row of the share table.
struct NET_ShareInfo {
  std::string NetName;
  int ShareType = 0;  // 0 a disk share; 1 printer; 3 inter-process
  std::string Remark;
  int Permissions = 0;
  int MaxUses = 0;
  int CurrentUses = 0;
  std::string Path;  // the shared folder's path as this machine gives it
  std::string Password;
};

// A message for the messenger mailslot.
struct NET_MailslotMessage {
  std::string From;
  std::string To;
  std::string Message;
};

class AddsNet {
 public:
  // --- HTTP GET ------------------------------------------------------------

  // Sends one HTTP/1.0 GET through SocketX and gives the raw answer: the
  // whole received text (status line, headers, body; "" when connected but
  // nothing came), no value when no connection could be made, or
  // "Error: (n) description" when a step failed.  pHost is
  // [scheme "://"] host [":" port] ["/" page]; a non-empty pPage or pPort
  // replaces the one taken from it.  pTimeOut: seconds for the answer, 0
  // meaning 10.  AditionalHeaderContent, when given, is one more header line.
  static std::optional<std::string> NET_HTTPget(SocketXCtl& SocketX, const std::string& pHost,
                                                const std::string& pPage = "", const std::string& pPort = "",
                                                int pTimeOut = 0,
                                                const std::optional<std::string>& AditionalHeaderContent = {},
                                                ProgressLabel* StatusLabel = nullptr,
                                                bool StatusInPercentMode = false);

  // --- UDP and address check ----------------------------------------------

  // Sends ContentToSend as one UDP datagram to pHost:pPort (pHost
  // "host:port" when pPort is empty); true when no step failed.
  static bool SocketX_UDP(SocketXCtl& SocketX, const std::string& pHost, const std::string& pPort,
                          const std::string& ContentToSend);
  // True for a dotted IPv4 address; trims IP in the caller's variable.
  static bool NET_IPNumberIsValid(std::string& IP);

  // --- URL encoding --------------------------------------------------------

  static std::string URL_Encode(const std::string& sInput);
  static std::string URL_Decode(const std::string& sInput);

  // --- Form post -----------------------------------------------------------

  // Posts a URL-encoded form to URLCGI and watches the reply: -1 accepted,
  // 0 not accepted (failure text, time-out, no connection), -5 delayed, -2 a
  // step failed.  The filtered message is left in ValueMensaje; the whole
  // reply in POST_SendMensaje_Response.  A missing StrResponseOK means
  // "200", taken as the reply's status; a given one is looked for in the
  // reply's body.
  int POST_SendMensaje(SocketXCtl& SocketX, const std::string& URLCGI, const std::string& VarCodigo,
                       const std::string& ValueCodigo, const std::string& VarMensaje,
                       std::string& ValueMensaje, const std::string& VarFirma = "",
                       const std::string& ValueFirma = "",
                       const std::optional<std::string>& StrResponseOK = {},
                       const std::string& StrResponseFAIL = "", const std::string& VarAdic1 = "",
                       const std::string& ValueAdic1 = "", const std::string& VarAdic2 = "",
                       const std::string& ValueAdic2 = "", const std::string& VarAdic3 = "",
                       const std::string& ValueAdic3 = "", const std::string& VarAdic4 = "",
                       const std::string& ValueAdic4 = "", const std::string& VarAdic5 = "",
                       const std::string& ValueAdic5 = "", const std::string& VarAdic6 = "",
                       const std::string& ValueAdic6 = "", const std::string& StrResponseDELAYED = "",
                       int pTimeOut = 45, const std::string& pReferer = "");
  std::string POST_SendMensaje_Response;

  // --- HTTP server set-up ----------------------------------------------------

  // Creates the folders "webpages" and "cgi-bin" next to the program and
  // sets the control's properties.  CGI stays off unless pCGIEnable.
  static void Config_Hessla_CompatibleHTTPd(HttpServerCtl& Control, const std::string& pServerSoftware,
                                            long long pMaxConnections, long long TimeoutConnectionsMin,
                                            bool pCGIEnable = false);
  // The whole answer for tmpContent: the fixed header block and the
  // content; "" for an empty content.
  static std::string NET_HTTPsend(const std::string& tmpURL, const std::string& tmpContent);

 private:
  friend struct UrlCodecProbe;
  static std::string URL_EncodeString(std::string sInput);
  // Throws AddsError on an escape that is not hexadecimal.
  static std::string URL_DecodeMultiByte(const std::string& sInput);
  static std::string Var_HexToChar(const std::string& digits);
};
