#pragma once
// SocketXCtl: the socket control that the HTTP, UDP and form-post members
// drive.  It is a thin layer over one non-blocking POSIX socket: no call
// ever blocks (name lookup apart), and the callers poll State,
// BytesSent and ReceiveReadyCount in their own waits, which keep the window
// responsive.  Every read of those members moves the socket along: it
// finishes a pending connect, pushes out what Send queued and gathers what
// has arrived.
//
// Properties are plain members set before Create/Connect, as the callers
// set them.  Methods answer true on success; on failure LastError and
// LastErrorText tell why.
#include <string>

#include "core/base/posix_io.h"

class SocketXCtl {
 public:
  // State values.  The callers wait for 1, 3 and 4; any other value counts
  // as "not the state waited for".
  static constexpr int kClosed = 1;
  static constexpr int kConnecting = 2;
  static constexpr int kCreated = 3;
  static constexpr int kConnected = 4;
  static constexpr int kPeerClosed = 5;     // the peer ended the connection, or it broke
  static constexpr int kConnectFailed = 6;  // refused, unreachable or timed out

  // Socket types.
  static constexpr int kStream = 0;
  static constexpr int kDatagram = 1;

  SocketXCtl() = default;
  ~SocketXCtl();
  SocketXCtl(const SocketXCtl&) = delete;
  SocketXCtl& operator=(const SocketXCtl&) = delete;

  // Properties.  EventMask and the linger settings are kept for the callers
  // that set them; no event is raised and Close never lingers (it must not
  // block the window).  Blocking is kept as well: the socket stays
  // non-blocking whatever it says.
  int SocketType = kStream;
  int EventMask = 0;
  bool LingerEnabled = false;
  int LingerMode = 0;
  int LingerTime = 0;
  bool Blocking = false;
  bool ReuseAddressEnabled = false;
  bool RemoteNameAddrXlate = false;
  std::string RemoteName;
  std::string RemoteAddress;
  long long RemotePort = 0;
  long long LocalPort = 0;
  std::string LocalAddress;

  int State();
  long long BytesSent();
  long long ReceiveReadyCount();

  // Ends the socket; State becomes 1.  Never fails.
  bool Close();
  // Makes a socket of SocketType, bound to LocalAddress:LocalPort when one
  // of them is set; State becomes 3.
  bool Create();
  // Connects to RemoteAddress (or to RemoteName looked up when
  // RemoteNameAddrXlate is true) at RemotePort.  A stream socket goes to
  // state 2 and then 4 (or 6 when the peer cannot be reached); a datagram
  // socket is connected at once.
  bool Connect();
  // Connects to the given address or host name and port.
  bool Connect(const std::string& address, long long port);
  // Queues the text (bytes as they are) and starts sending it.  A datagram
  // socket sends it as one datagram.
  bool Send(const std::string& text);
  // The received bytes waiting, removed from the control.
  std::string Receive();

  int LastError() const { return lastError_; }
  const std::string& LastErrorText() const { return lastErrorText_; }
  // The error the system reported back for a datagram sent on this socket
  // (ECONNREFUSED: nothing receives on that port; EHOSTUNREACH and the
  // like), 0 while none came.  Sending succeeds all the same, so only this
  // tells a refused datagram from a delivered one.  Kept after Close, until
  // the next Create.
  int DatagramError() const { return datagramError_; }

 private:
  bool Fail(int code, const std::string& text);
  bool FailErrno(int err, const std::string& what);
  bool ConnectTo(const std::string& host, long long port);
  // Moves the socket along: finishes a connect, flushes, reads.
  void Pump();

  posix_io::UniqueFd fd_;
  int state_ = kClosed;
  int createdType_ = kStream;
  long long bytesSent_ = 0;
  std::string outgoing_;
  std::string incoming_;
  int lastError_ = 0;
  std::string lastErrorText_;
  int datagramError_ = 0;
};
