#pragma once
// Net: the network agent's small network helpers.  The monitor pings a
// company server that did not answer its keepalive, to tell a reachable
// host from an unreachable one.
//
// The echo request goes out through an unprivileged ICMP datagram socket
// (allowed by net.ipv4.ping_group_range), else through a raw socket where
// the process may open one; where neither is permitted a ping answers
// failure.  The internet-cache members have no cache to work on here and
// keep their empty results.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Net {
 public:
  // The outcome of one echo request.
  struct EchoReply {
    bool received = false;  // something came back within the time-out
    uint32_t status = 0;    // 0 an echo reply; else the error status
    uint32_t roundTripMs = 0;
  };
  // Sends one echo request with the one-byte data "A" to the address
  // (network byte order) and waits at most timeoutMs for the answer.
  using EchoSender = std::function<EchoReply(uint32_t address, int timeoutMs)>;
  // Looks a host up: its first IPv4 address (network byte order), or false.
  using Resolver = std::function<bool(const std::string& host, uint32_t& address)>;

  Net();

  // The agent's one instance, created on first use.
  static Net& Shared();

  // No internet cache here: nothing to remove.
  void DeleteItemInCache(const std::string& url);
  // Empties the cache list; no cache here adds anything to it.
  void GetCacheURLList();
  const std::vector<std::string>& CacheURLList() const { return cacheList_; }

  // True when an echo reply came back from the host within 500 ms.
  // Raises PingOK with the round-trip time, or PingError with the reason.
  // Throws AddsError for a host text longer than 64 characters.
  bool DoPing(const std::string& host);

  // The dotted address as a 32-bit number in network byte order; -1 (all
  // ones) for a text that is not a dotted address.
  static int32_t IP2Long(const std::string& ip);

  // Pads the caller's host text with NULs to 64 characters and looks it up;
  // the first IPv4 address as dotted text, "No IP" when none was found (both
  // kept in lastIP).  Throws AddsError for a text longer than 64 characters.
  std::string pingGetHostByName(std::string& host);
  const std::string& lastIP() const { return lastIP_; }

  // Events; nothing in the agent listens to them.
  std::function<void(const std::string& text)> PingError;
  std::function<void(int32_t roundTripMs)> PingOK;

  // The echo sender and the resolver, replaceable by tests (an empty
  // function brings back the system's).
  void SetEchoSender(EchoSender sender);
  void SetResolver(Resolver resolver);

  // The system's echo request and lookup.
  static EchoReply SystemEcho(uint32_t address, int timeoutMs);
  static bool SystemResolve(const std::string& host, uint32_t& address);

  static constexpr int kPingTimeoutMs = 500;
  static constexpr size_t kHostSize = 64;

 private:
  static std::string StringFromPointerA(const char* text);
  static std::string AddressToDotted(const unsigned char bytes[4]);

  std::string lastIP_;
  std::vector<std::string> cacheList_;
  EchoSender echo_;
  Resolver resolve_;
};
