// The UDP datagram sender and the dotted-address check.
#include "comms/network/adds_net.h"
#include "comms/network/net_text.h"
#include "comms/network/net_wait.h"
#include "core/base/text_tools.h"
#include "core/datetime/adds_datetime.h"

bool AddsNet::SocketX_UDP(SocketXCtl& SocketX, const std::string& pHost, const std::string& pPort,
                          const std::string& ContentToSend) {
  std::string host = pHost;
  long long port = 0;
  if (pPort.empty()) {
    size_t colon = pHost.find(':');
    if (colon == std::string::npos) return false;  // no port anywhere: the control is not touched
    host = pHost.substr(0, colon);
    port = nettext::LeadingNumber(pHost.substr(colon + 1));
  } else {
    port = nettext::LeadingNumber(pPort);
  }

  // Every step runs even after one failed; the failure shows in the result.
  bool ok = true;
  if (SocketX.State() != SocketXCtl::kClosed) {
    pump::ProcessEvents();
    SocketX.Close();
    pump::ProcessEvents();
  }
  SocketX.EventMask = 0xFFFF;
  SocketX.LingerEnabled = true;
  SocketX.LingerMode = 0;
  SocketX.LingerTime = 1;
  SocketX.Blocking = false;
  SocketX.SocketType = SocketXCtl::kDatagram;
  SocketX.ReuseAddressEnabled = true;
  SocketX.RemoteNameAddrXlate = false;
  SocketX.RemoteName = "";
  SocketX.RemoteAddress = host;
  SocketX.RemotePort = port;
  SocketX.LocalPort = 0;
  SocketX.LocalAddress = "0.0.0.0";

  ok = SocketX.Create() && ok;
  netwait::Until([&] { return SocketX.State() == SocketXCtl::kCreated; }, 20000);
  ok = SocketX.Connect(host, port) && ok;
  ok = SocketX.Send(ContentToSend) && ok;
  const long long length = static_cast<long long>(ContentToSend.size());
  if (ok) netwait::Until([&] { return SocketX.BytesSent() >= length; }, 10000);
  AddsDateTime::DateTime_PausaTimer(0.5);
  // Read what came back meanwhile, so that a refusal of the datagram is
  // known to the caller (DatagramError) once the socket is closed.
  SocketX.State();
  SocketX.Close();
  return ok;
}

bool AddsNet::NET_IPNumberIsValid(std::string& IP) {
  IP = tools::TrimBlanks(IP);
  if (IP.size() < 8) return false;
  int dots = 0;
  int part = -1;  // -1 while the current part is empty
  for (size_t i = 0; i < IP.size(); ++i) {
    char c = IP[i];
    if (c == '.') {
      ++dots;
      part = -1;
      if (i + 1 == IP.size()) return false;
      continue;
    }
    if (c < '0' || c > '9') return false;
    part = (part < 0 ? 0 : part) * 10 + (c - '0');
    if (part > 255) return false;
  }
  return dots == 3;
}
