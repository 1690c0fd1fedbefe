// One ICMP echo request and its answer.  An unprivileged datagram socket
// is tried first; a raw socket where the process may open one; otherwise
// the ping cannot be made and answers "nothing received".
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "apps/network_agent/net/net.h"
#include "core/base/event_pump.h"
#include "core/base/posix_io.h"

namespace {

// The echo statuses the agent reports, as the control room's ICMP service
// numbers them.
constexpr uint32_t kNetUnreachable = 11002;
constexpr uint32_t kHostUnreachable = 11003;
constexpr uint32_t kProtocolUnreachable = 11004;
constexpr uint32_t kPortUnreachable = 11005;
constexpr uint32_t kTtlExpired = 11013;

// Slices of the wait, so the windows keep serving their events.
constexpr int kSliceMs = 20;

// Adds the bytes as big-endian 16-bit words, an odd last byte counting as the high half of a word,
// folds the carries back in and answers the complement in network order. With id 1 and sequence 1
// the request gives 0800 + 0000 + 0001 + 0001 + 4100 = 4902 hex, so the checksum is B6FD.
uint16_t Checksum(const unsigned char* data, size_t size) {
  uint32_t sum = 0;
  for (size_t i = 0; i + 1 < size; i += 2) sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
  if (size % 2) sum += static_cast<uint32_t>(data[size - 1] << 8);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return htons(static_cast<uint16_t>(~sum));
}

uint32_t UnreachableStatus(int code) {
  switch (code) {
    case ICMP_NET_UNREACH:
      return kNetUnreachable;
    case ICMP_PROT_UNREACH:
      return kProtocolUnreachable;
    case ICMP_PORT_UNREACH:
      return kPortUnreachable;
    default:
      return kHostUnreachable;
  }
}

uint32_t ErrnoStatus(int err) {
  switch (err) {
    case ENETUNREACH:
      return kNetUnreachable;
    case ECONNREFUSED:
      return kPortUnreachable;
    default:
      return kHostUnreachable;
  }
}

// raw decides how an answer is parsed: a raw socket hands over the IP header as well, and ICMP
// packets that belong to other pings.
struct Socket {
  posix_io::UniqueFd fd;
  bool raw = false;
};

bool OpenSocket(Socket& s) {
  s.fd.reset(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP));
  if (s.fd) return true;
  s.fd.reset(::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP));
  s.raw = s.fd.valid();
  return s.raw;
}

}  // namespace

Net::EchoReply Net::SystemEcho(uint32_t address, int timeoutMs) {
  EchoReply reply;
  Socket s;
  // The untouched reply, received false and status 0, is also what a failed connect and a time-out
  // return; DoPing turns it into "error = 0".
  if (!OpenSocket(s)) return reply;
  const int ttl = 255, tos = 0;
  ::setsockopt(s.fd.get(), IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);
  ::setsockopt(s.fd.get(), IPPROTO_IP, IP_TOS, &tos, sizeof tos);

  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = address;
  // A connected datagram socket hears the host's unreachable errors.
  if (!s.raw && ::connect(s.fd.get(), reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) return reply;

  // Shared by all calls in the process, so a late answer to an earlier ping fails the sequence
  // test below. The first number is 1, and 65535 is followed by 0.
  static std::atomic<uint16_t> sequence{0};
  const uint16_t seq = ++sequence;
  const auto id = static_cast<uint16_t>(::getpid() & 0xFFFF);
  unsigned char packet[sizeof(icmphdr) + 1] = {};
  auto* h = reinterpret_cast<icmphdr*>(packet);
  h->type = ICMP_ECHO;
  // The kernel puts its own identifier here on the datagram socket, so id matters only on the raw
  // path.
  h->un.echo.id = htons(id);
  h->un.echo.sequence = htons(seq);
  packet[sizeof(icmphdr)] = 'A';
  // Must come last: the sum covers the whole packet, while the checksum field is still zero from
  // the initialiser.
  h->checksum = Checksum(packet, sizeof packet);

  const auto start = std::chrono::steady_clock::now();
  if (::sendto(s.fd.get(), packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0) {
    // No route counts as an answer with an error status; other send errors leave the reply as
    // nothing received.
    if (errno == EHOSTUNREACH || errno == ENETUNREACH) {
      reply.received = true;
      reply.status = ErrnoStatus(errno);
    }
    return reply;
  }
  const auto deadline = start + std::chrono::milliseconds(timeoutMs);
  unsigned char buf[1500];
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    // Tested on each round, so a stream of foreign packets, which all end in continue, cannot
    // stretch the wait past the deadline.
    if (now >= deadline) return reply;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    pollfd p{s.fd.get(), POLLIN, 0};
    // With 500 ms left this waits 20, with 7 left it waits 7. Under one millisecond left is cut to
    // 0, and the loop polls without waiting until the deadline.
    const int ready = ::poll(&p, 1, static_cast<int>(left < kSliceMs ? left : kSliceMs));
    if (ready <= 0) {
      pump::ProcessEvents();
      continue;
    }
    sockaddr_in from{};
    socklen_t fromLen = sizeof from;
    const ssize_t n =
        ::recvfrom(s.fd.get(), buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
    if (n < 0) {
      // The socket does not block, so a wake-up with nothing to read ends here and waits on. Other
      // errors are the host's answer: ECONNREFUSED becomes 11005.
      if (errno == EAGAIN || errno == EINTR) continue;
      reply.received = true;
      reply.status = ErrnoStatus(errno);
      return reply;
    }
    size_t at = 0;
    if (s.raw) {
      if (n < static_cast<ssize_t>(sizeof(iphdr))) continue;
      // ihl counts 32-bit words: the usual 5 puts the ICMP header at byte 20. On the datagram
      // socket it starts at byte 0.
      at = static_cast<size_t>(reinterpret_cast<const iphdr*>(buf)->ihl) * 4;
    }
    if (static_cast<size_t>(n) < at + sizeof(icmphdr)) continue;
    const auto* got = reinterpret_cast<const icmphdr*>(buf + at);
    // A raw socket pinging loopback also receives the request itself; its type fits neither
    // branch, so the loop goes on.
    if (got->type == ICMP_ECHOREPLY) {
      // The datagram socket's kernel matches the identifier itself.
      if (ntohs(got->un.echo.sequence) != seq || (s.raw && ntohs(got->un.echo.id) != id)) continue;
      if (from.sin_addr.s_addr != address) continue;
      reply.received = true;
      reply.status = 0;
      // Whole milliseconds, rounded down: an answer after 0.4 ms reports 0.
      reply.roundTripMs = static_cast<uint32_t>(
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
              .count());
      return reply;
    }
    if (s.raw && (got->type == ICMP_DEST_UNREACH || got->type == ICMP_TIME_EXCEEDED)) {
      // The error quotes our request: its IP header, then our ICMP header.
      const size_t inner = at + sizeof(icmphdr);
      // With two 20-byte IP headers, inner is 28 and quoted is 48, so at least 56 bytes are
      // needed. The eight quoted ICMP bytes hold the identifier and sequence.
      if (static_cast<size_t>(n) < inner + sizeof(iphdr)) continue;
      const size_t quoted = inner + static_cast<size_t>(reinterpret_cast<const iphdr*>(buf + inner)->ihl) * 4;
      if (static_cast<size_t>(n) < quoted + 8) continue;
      const auto* ours = reinterpret_cast<const icmphdr*>(buf + quoted);
      // The sender is not compared with address, since a router on the way may send the error; the
      // quoted numbers tie it to this ping.
      if (ntohs(ours->un.echo.id) != id || ntohs(ours->un.echo.sequence) != seq) continue;
      reply.received = true;
      reply.status = got->type == ICMP_TIME_EXCEEDED ? kTtlExpired : UnreachableStatus(got->code);
      return reply;
    }
  }
}
