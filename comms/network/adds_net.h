#pragma once
// AddsNet: the members of the utility class for HTTP, UDP, URL encoding,
// network names, shares and lists.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "comms/network/http_server_ctl.h"
#include "comms/network/socket_xctl.h"
#include "core/datetime/adds_datetime.h"

// A label that shows the progress of a download: its Tag is the prefix of
// the text, Caption the text shown, Refresh redraws it.
class ProgressLabel {
 public:
  virtual ~ProgressLabel() = default;
  virtual std::string Tag() const = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void Refresh() = 0;
};

// What NET_HTTPget gives for an answer that its time-out cuts: one that
// neither reached its announced length nor an end marker, and whose peer
// did not close.  A kept-alive peer's answer ends there, so what came is
// its answer (KeepWhatCame); a list or a file must come whole, so the cut
// one is a failed request (Fail: the error text; "" when nothing came).
enum class HTTPTimeOut { KeepWhatCame, Fail };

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
  // An answer shorter than its announced length, one that its peer ended
  // inside the header block, and one that announces two different lengths
  // are the error text; one that the time-out cuts is what AtTimeOut says.
  static std::optional<std::string> NET_HTTPget(SocketXCtl& SocketX, const std::string& pHost,
                                                const std::string& pPage = "", const std::string& pPort = "",
                                                int pTimeOut = 0,
                                                const std::optional<std::string>& AditionalHeaderContent = {},
                                                ProgressLabel* StatusLabel = nullptr,
                                                bool StatusInPercentMode = false,
                                                HTTPTimeOut AtTimeOut = HTTPTimeOut::KeepWhatCame);

  // --- UDP and address check ----------------------------------------------

  // Sends ContentToSend as one UDP datagram to pHost:pPort (pHost
  // "host:port" when pPort is empty); true when no step failed.  A refusal
  // that came back for the datagram is left in SocketX.DatagramError().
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

  // --- Machine and share names, remote time, connection state ---------------

  // This machine's network name (Samba's NetBIOS name, else the host name),
  // in capitals, at most 15 characters; "" when it cannot be read.
  static std::string NET_CurrentMachineName();
  // The network form of a folder path: "\\server\share\rest" for a path
  // on a mounted share, "\\machine\share\rest" for a path inside one of
  // this machine's disk shares, the path itself for another local path,
  // "" for a path that maps to no folder (an unmapped drive letter).
  static std::string NET_GetUncName(std::string FileSpec);
  // The shares of this machine ("" or its own name) into the table; the
  // row count, 0 when none can be listed.
  static int NET_ShareList(std::vector<NET_ShareInfo>& table, std::string ServerName);
  static int NET_ShareListNT(std::vector<NET_ShareInfo>& table, std::string ServerName);
  // No such listing here: 0, the table unchanged.
  static int NET_ShareList9x(std::vector<NET_ShareInfo>& table, std::string ServerName);
  // Copies the 32-bit value stored at Address; a null address changes nothing.
  static void Var_PointerToLong(std::uintptr_t Address, int32_t& Value);
  // This machine's time of day (UTC when GMT) for "" or its own name; the
  // zero date for another server, whose time cannot be read here.
  static DateTime NET_GetRemoteDateTime(const std::string& ServerName, bool GMT = false);
  // The present time once the clock agrees with the server's, else zero.
  static DateTime Net_SyncRemoteDateTime(std::string sRemoteServer);
  // True when the connection-state flag pState (1, 2, 4, 8, 16, 32, 64) is set.
  static bool NET_CheckState(int pState);
  // Lets the drive letter (cut to one character in the caller's variable)
  // stand for the share's folder; false when the letter is in use or the
  // share is not reachable.
  static bool NET_ShareConnect(const std::string& UNCPath, std::string& DriveLetter);
  // Ends a connection made by NET_ShareConnect; without Force a connection
  // on which this program holds files open stays.
  static bool NET_ShareDisconnect(std::string& DriveLetter, bool Force);

  // --- Network lists and messages -----------------------------------------

  // Rows "Type\tProvider\tRemoteName\tLocalName\tComment", a header first.
  std::vector<std::string> NET_Recursos;
  // Rows of ten TAB-ended fields, one a TCP connection.
  std::vector<std::string> Net_Stat_Lista;

  bool NET_UpdateRecursos(const std::string& Raiz, int Uso);
  void NET_EnumRecursos(const std::string& container, int displayType);
  // "adapter:gateway" items joined by sDelim.
  static std::string NET_GatewayList(std::string sDelim);
  // "adapter:server" items of the adapters configured by DHCP.
  static std::string NET_DHCPServerList(std::string sDelim);
  // The first address of every adapter ("0.0.0.0" for none).
  static std::string NET_LocalIPList(std::string sDelim);
  // Lists the TCP connections into Net_Stat_Lista; the row count, -1 when
  // the system has no TCP table.
  long long NET_Stat(bool ExcluirLocalhost = false, int FiltrarSoloEstado = 0,
                     long long FiltrarSoloPuertoLocal = 0, long long FiltrarSoloPuertoRemoto = 0);
  bool Net_Stat_CloseConnection(long long IndexFromStat);
  static std::string NET_IPToString(uint32_t address);
  static void NET_PortToHost(long long storedPort, long long& result);
  static std::string NET_TcpStateName(int state);
  // Fetches an http:// URL into the file (written whole); true when done.
  static bool NET_DownloadFile(const std::string& URL, const std::string& LocalFilename);
  static DateTime NET_TIMEFormatDateTime(const std::string& NetTime);
  static DateTime NET_TIME(SocketXCtl& SocketX);
  static std::string NET_MailslotSend(NET_MailslotMessage& message);
  static bool NET_SendMessage(const std::string& tFrom, const std::string& tTo, const std::string& tMessage);
  static bool NET_BroadcastMessage(const std::string& UserOrMachine, const std::string& pFromName,
                                   const std::string& message);

 private:
  friend struct UrlCodecProbe;
  static std::string URL_EncodeString(std::string sInput);
  // Throws AddsError on an escape that is not hexadecimal.
  static std::string URL_DecodeMultiByte(const std::string& sInput);
  static std::string Var_HexToChar(const std::string& digits);
};
