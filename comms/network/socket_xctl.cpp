/*
 * Drives one non-blocking IPv4 socket, stream or datagram, as a small state machine that advances
 * only when a caller asks something of it. Create opens the socket, ConnectTo starts the
 * connection, and Send, Receive and the state and count readings first run Pump, which settles a
 * pending connect, flushes outgoing_ and then fills incoming_. Create, Connect and Send must come
 * in that order, since each checks the state left by the one before. Create begins with Close, so
 * one object can serve several exchanges.
 */
#include "comms/network/socket_xctl.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "core/base/win1252.h"

namespace {

// At most this much is read in one pass, so that a peer that never pauses
// cannot hold the caller's wait inside one read.
constexpr size_t kReadPerPump = 1 << 20;

bool ValidPort(long long port) { return port >= 1 && port <= 65535; }

}  // namespace

SocketXCtl::~SocketXCtl() { Close(); }

// Returns false so that a failing method can record the error and leave in one statement.
bool SocketXCtl::Fail(int code, const std::string& text) {
  lastError_ = code;
  lastErrorText_ = text;
  return false;
}

bool SocketXCtl::FailErrno(int err, const std::string& what) {
  // The descriptions are our own UTF-8 literals and the system's text.
  return Fail(err, win1252::FromUtf8(what) + ": " + win1252::FromUtf8(std::strerror(err)));
}

// The last error and datagramError_ are left alone, so they can still be read afterwards. Unsent
// and unread bytes are dropped, so Receive must be called first.
bool SocketXCtl::Close() {
  fd_.reset();
  state_ = kClosed;
  bytesSent_ = 0;
  outgoing_.clear();
  incoming_.clear();
  return true;
}

bool SocketXCtl::Create() {
  Close();
  lastError_ = 0;
  lastErrorText_.clear();
  datagramError_ = 0;
  if (SocketType != kStream && SocketType != kDatagram)
    return Fail(EINVAL, win1252::FromUtf8("Tipo de socket no válido"));
  int type = (SocketType == kStream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_NONBLOCK | SOCK_CLOEXEC;
  // The descriptor stays in a local owner until every step has succeeded; an early return closes
  // it and leaves the control in kClosed.
  posix_io::UniqueFd fd(::socket(AF_INET, type, 0));
  if (!fd) return FailErrno(errno, "No se pudo crear el socket");
  if (ReuseAddressEnabled) {
    int one = 1;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  }
  bool anyAddress = LocalAddress.empty() || LocalAddress == "0.0.0.0";
  // With no port and no particular address there is no bind, and the system picks both when the
  // socket connects.
  if (LocalPort != 0 || !anyAddress) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    if (LocalPort < 0 || LocalPort > 65535) {
      return Fail(EINVAL, win1252::FromUtf8("Puerto local no válido"));
    }
    local.sin_port = htons(static_cast<uint16_t>(LocalPort));
    if (anyAddress) {
      local.sin_addr.s_addr = htonl(INADDR_ANY);
    } else if (::inet_pton(AF_INET, LocalAddress.c_str(), &local.sin_addr) != 1) {
      return Fail(EINVAL, win1252::FromUtf8("Dirección local no válida"));
    }
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
      int err = errno;
      return FailErrno(err, "No se pudo asociar el socket");
    }
  }
  fd_ = std::move(fd);
  // Later calls go by this copy, because SocketType is public and may change after the socket is
  // made.
  createdType_ = SocketType;
  state_ = kCreated;
  return true;
}

bool SocketXCtl::Connect() {
  // A name is looked up whichever property holds it (see ConnectTo).
  if (!RemoteAddress.empty() && !RemoteNameAddrXlate) return ConnectTo(RemoteAddress, RemotePort);
  // RemoteName comes first here, and RemoteAddress serves only when the name is empty.
  return ConnectTo(RemoteName.empty() ? RemoteAddress : RemoteName, RemotePort);
}

bool SocketXCtl::Connect(const std::string& address, long long port) { return ConnectTo(address, port); }

bool SocketXCtl::ConnectTo(const std::string& host, long long port) {
  // Only a fresh socket may connect: after a failed or finished connection Create must run again.
  if (!fd_ || state_ != kCreated) return Fail(ENOTSOCK, "El socket no ha sido creado");
  if (host.empty()) return Fail(EDESTADDRREQ, win1252::FromUtf8("Falta la dirección remota"));
  if (!ValidPort(port)) return Fail(EINVAL, win1252::FromUtf8("Puerto remoto no válido"));
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(static_cast<uint16_t>(port));
  if (::inet_pton(AF_INET, host.c_str(), &remote.sin_addr) != 1) {
    // A name is looked up even when handed as the address: the UDP
    // keepalive passes its host that way, and it would otherwise never be
    // reached.
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = createdType_ == kStream ? SOCK_STREAM : SOCK_DGRAM;
    addrinfo* found = nullptr;
    std::string name = win1252::ToUtf8(host);
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found)
      return Fail(EHOSTUNREACH, win1252::FromUtf8("No se encontró el servidor ") + host);
    remote.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
  }
  int rc = ::connect(fd_.get(), reinterpret_cast<sockaddr*>(&remote), sizeof remote);
  if (rc == 0) {
    state_ = kConnected;
    return true;
  }
  int err = errno;
  // The usual course for a stream: the answer is true although nothing is connected yet, and Pump
  // finds out the outcome later.
  if (err == EINPROGRESS) {
    state_ = kConnecting;
    return true;
  }
  if (err == ECONNREFUSED || err == ENETUNREACH || err == EHOSTUNREACH || err == ETIMEDOUT) {
    // The peer could not be reached: the callers learn it from the state.
    state_ = kConnectFailed;
    FailErrno(err, "No se pudo conectar");
    return true;
  }
  return FailErrno(err, "No se pudo conectar");
}

bool SocketXCtl::Send(const std::string& text) {
  // A connect that has completed since the last call is noticed here; without this the state test
  // below could refuse a usable socket.
  Pump();
  if (!fd_) return Fail(ENOTSOCK, "El socket no ha sido creado");
  if (state_ != kConnected) return Fail(ENOTCONN, win1252::FromUtf8("El socket no está conectado"));
  if (createdType_ == kDatagram) {
    ssize_t n = ::send(fd_.get(), text.data(), text.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n < 0 && errno == ECONNREFUSED) {  // an earlier datagram was refused; this one may go
      datagramError_ = ECONNREFUSED;
      n = ::send(fd_.get(), text.data(), text.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    }
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        outgoing_ = text;  // sent whole by the next pass
        return true;
      }
      return FailErrno(errno, "No se pudo enviar");
    }
    // A datagram goes whole or not at all, so n is the full length of the text.
    bytesSent_ += n;
    return true;
  }
  // Appending keeps the bytes in order behind whatever an earlier Send could not yet pass on.
  outgoing_ += text;
  Pump();
  return true;
}

std::string SocketXCtl::Receive() {
  Pump();
  return std::exchange(incoming_, std::string());
}

int SocketXCtl::State() {
  Pump();
  return state_;
}

long long SocketXCtl::BytesSent() {
  Pump();
  return bytesSent_;
}

long long SocketXCtl::ReceiveReadyCount() {
  Pump();
  return static_cast<long long>(incoming_.size());
}

void SocketXCtl::Pump() {
  if (!fd_) return;
  if (state_ == kConnecting) {
    pollfd p{fd_.get(), POLLOUT, 0};
    // A zero timeout makes this a mere look: with no result yet, the state stays kConnecting until
    // the next call.
    if (::poll(&p, 1, 0) <= 0) return;
    // A socket also turns writable when its connect fails, so SO_ERROR has to tell the two cases
    // apart.
    int err = 0;
    socklen_t len = sizeof err;
    ::getsockopt(fd_.get(), SOL_SOCKET, SO_ERROR, &err, &len);
    if (err != 0) {
      state_ = kConnectFailed;
      FailErrno(err, "No se pudo conectar");
      return;
    }
    state_ = kConnected;
  }
  if (state_ != kConnected) return;
  if (!outgoing_.empty()) {
    if (createdType_ == kDatagram) {
      ssize_t n = ::send(fd_.get(), outgoing_.data(), outgoing_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n >= 0) {
        bytesSent_ += n;
        outgoing_.clear();
      } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
        FailErrno(errno, "No se pudo enviar");
        outgoing_.clear();
      }
    } else {
      // The system may take only part of the text: of 100000 bytes it might accept 60000, which
      // are counted and erased, and the other 40000 are tried next. A full send buffer ends the
      // loop and leaves the rest for a later pass.
      while (!outgoing_.empty()) {
        ssize_t n = ::send(fd_.get(), outgoing_.data(), outgoing_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
          bytesSent_ += n;
          outgoing_.erase(0, static_cast<size_t>(n));
          continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n < 0 && errno == EINTR) continue;
        FailErrno(errno, "No se pudo enviar");
        state_ = kPeerClosed;
        outgoing_.clear();
        break;
      }
    }
  }
  char buf[65536];
  size_t readNow = 0;
  // The limit is tested before each read, so a pass can exceed it by up to 65535 bytes. What
  // remains waits in the system for the next pass.
  while (state_ == kConnected && readNow < kReadPerPump) {
    ssize_t n = ::recv(fd_.get(), buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) {
      incoming_.append(buf, static_cast<size_t>(n));
      readNow += static_cast<size_t>(n);
      continue;
    }
    // On a stream, zero bytes mean that the peer has finished sending. Bytes already gathered stay
    // in incoming_ for Receive.
    if (n == 0 && createdType_ == kStream) {
      state_ = kPeerClosed;
      break;
    }
    if (n == 0) break;  // an empty datagram
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) break;
    // The state stays kConnected, so a refused datagram does not prevent further ones from being
    // sent.
    if (createdType_ == kDatagram) {  // e.g. a refused earlier datagram
      datagramError_ = errno;
      break;
    }
    FailErrno(errno, "Error de recepción");
    state_ = kPeerClosed;
  }
}
