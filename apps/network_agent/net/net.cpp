// Net: ping, host-name lookup and the dotted-address helpers.
#include "apps/network_agent/net/net.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

#include "core/base/adds_error.h"

namespace {

// Pings a host and looks names up through two replaceable functions, echo_ and resolve_. A ping
// turns the host text into a dotted address, that into a network-order number, and hands it to the
// echo sender; the outcome is raised as PingOK or PingError and returned as a bool. Each completed
// lookup, also one made by a ping, overwrites lastIP_, so callers of the shared instance see each
// other's last address.
constexpr const char* kNoIP = "No IP";

}  // namespace

Net::Net() : echo_(SystemEcho), resolve_(SystemResolve) {}

Net& Net::Shared() {
  static Net shared;
  return shared;
}

// An empty std::function throws when called, so it is swapped for the system's sender and echo_
// can be called without a test.
void Net::SetEchoSender(EchoSender sender) { echo_ = sender ? std::move(sender) : EchoSender(SystemEcho); }

void Net::SetResolver(Resolver resolver) {
  resolve_ = resolver ? std::move(resolver) : Resolver(SystemResolve);
}

void Net::DeleteItemInCache(const std::string& /*url*/) {}

void Net::GetCacheURLList() { cacheList_.clear(); }

bool Net::DoPing(const std::string& host) {
  // A copy, because the lookup pads the text it is given to 64 characters.
  std::string padded = host;
  const std::string dotted = pingGetHostByName(padded);
  // A name that could not be looked up is not pinged: its address would be
  // the broadcast address, and an echo there says nothing of the host.
  if (dotted == kNoIP) {
    if (PingError) PingError("Ping failed, error = 0");
    return false;
  }
  const auto address = static_cast<uint32_t>(IP2Long(dotted));
  const EchoReply reply = echo_(address, kPingTimeoutMs);
  if (!reply.received) {
    if (PingError) PingError("Ping failed, error = " + std::to_string(reply.status));
    return false;
  }
  // Something came back, but as an error: 11003, for example, is an unreachable host.
  if (reply.status != 0) {
    if (PingError) PingError("Ping failed to complete, error = " + std::to_string(reply.status));
    return false;
  }
  if (PingOK) PingOK(static_cast<int32_t>(reply.roundTripMs));
  return true;
}

int32_t Net::IP2Long(const std::string& ip) {
  return static_cast<int32_t>(::inet_addr(StringFromPointerA(ip.c_str()).c_str()));
}

std::string Net::pingGetHostByName(std::string& host) {
  // Tested before the resize, which would otherwise cut the name short; on a throw host and
  // lastIP_ stay as they were.
  if (host.size() > kHostSize)
    throw AddsError(AddsError::Kind::InvalidArgument, "pingGetHostByName: nombre de host demasiado largo");
  host.resize(kHostSize, '\0');
  // Reading up to the first NUL drops the padding again, so the resolver gets "localhost" and not
  // 64 characters.
  const std::string name = StringFromPointerA(host.c_str());
  uint32_t address = 0;
  if (!name.empty() && resolve_(name, address)) {
    unsigned char bytes[4];
    // In network order the first byte in memory is the first number of the dotted text, whatever
    // the machine's byte order.
    std::memcpy(bytes, &address, 4);
    lastIP_ = AddressToDotted(bytes);
  } else {
    lastIP_ = kNoIP;
  }
  return lastIP_;
}

bool Net::SystemResolve(const std::string& host, uint32_t& address) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Naming one socket type keeps getaddrinfo from listing the same address once per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
  bool ok = false;
  for (addrinfo* a = found; a; a = a->ai_next) {
    if (a->ai_family == AF_INET && a->ai_addr) {
      address = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
      ok = true;
      break;
    }
  }
  ::freeaddrinfo(found);
  return ok;
}

std::string Net::StringFromPointerA(const char* text) { return text ? std::string(text) : std::string(); }

std::string Net::AddressToDotted(const unsigned char bytes[4]) {
  return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." + std::to_string(bytes[2]) + "." +
         std::to_string(bytes[3]);
}
