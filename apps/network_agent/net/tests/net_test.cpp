// Net: ping against 127.0.0.1 through the system's echo, the failure texts
// through a stand-in echo, lookups and the dotted-address helpers.  No
// lookup here leaves the machine: names are "localhost", numeric or fed
// through a stand-in resolver.
#include "apps/network_agent/net/net.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/base/adds_error.h"

namespace {

// Checks ping outcomes, lookups and address conversion, with a fresh Net in nearly every case so
// that no replaced function or last address carries over. The tests that send a real echo first
// ask EchoPermitted, which tries the same two socket types as SystemEcho, and are skipped where
// neither opens. The others feed Net fixed replies and addresses through SetEchoSender and
// SetResolver, and Events records what it raises.
bool EchoPermitted() {
  for (int type : {SOCK_DGRAM, SOCK_RAW}) {
    const int fd = ::socket(AF_INET, type, IPPROTO_ICMP);
    if (fd >= 0) {
      ::close(fd);
      return true;
    }
  }
  return false;
}

// Listen stores lambdas that hold this object's address, so it must stay in place for as long as
// the Net may ping.
struct Events {
  std::vector<std::string> errors;
  std::vector<int32_t> oks;
  void Listen(Net& net) {
    net.PingError = [this](const std::string& t) { errors.push_back(t); };
    net.PingOK = [this](int32_t ms) { oks.push_back(ms); };
  }
};

TEST(NetPing, LoopbackAnswersWithItsRoundTrip) {
  if (!EchoPermitted()) GTEST_SKIP() << "this process may open no ICMP socket";
  Net net;
  Events ev;
  ev.Listen(net);
  EXPECT_TRUE(net.DoPing("127.0.0.1"));
  ASSERT_EQ(ev.oks.size(), 1u);
  EXPECT_GE(ev.oks[0], 0);
  // The wait ends at 500 ms, so a round trip that was received lies below that.
  EXPECT_LT(ev.oks[0], 500);
  EXPECT_TRUE(ev.errors.empty());
  EXPECT_TRUE(net.DoPing("localhost"));
  EXPECT_EQ(net.lastIP(), "127.0.0.1");
}

TEST(NetPing, SystemEchoOfLoopbackIsAnEchoReply) {
  if (!EchoPermitted()) GTEST_SKIP() << "this process may open no ICMP socket";
  // INADDR_LOOPBACK is in host order, while SystemEcho takes network order.
  const Net::EchoReply r = Net::SystemEcho(htonl(INADDR_LOOPBACK), 500);
  EXPECT_TRUE(r.received);
  EXPECT_EQ(r.status, 0u);
}

// Only received separates the two wordings: silence gives "Ping failed", an error status gives
// "Ping failed to complete".
TEST(NetPing, FailureTextsTellSilenceFromAnErrorStatus) {
  struct Case {
    Net::EchoReply reply;
    const char* text;
  } cases[] = {
      {{false, 0, 0}, "Ping failed, error = 0"},
      {{true, 11003, 0}, "Ping failed to complete, error = 11003"},
      {{true, 11013, 0}, "Ping failed to complete, error = 11013"},
  };
  for (const Case& c : cases) {
    Net net;
    Events ev;
    ev.Listen(net);
    uint32_t asked = 0;
    int waited = 0;
    net.SetEchoSender([&](uint32_t a, int ms) {
      asked = a;
      waited = ms;
      return c.reply;
    });
    EXPECT_FALSE(net.DoPing("127.0.0.9"));
    // Shows that the address reaches the sender in network order, with the 500 ms limit beside it.
    EXPECT_EQ(asked, ::inet_addr("127.0.0.9"));
    EXPECT_EQ(waited, 500);
    ASSERT_EQ(ev.errors.size(), 1u);
    EXPECT_EQ(ev.errors[0], c.text);
    EXPECT_TRUE(ev.oks.empty());
  }
}

TEST(NetPing, NameNotFoundSendsNothingAndFails) {
  Net net;
  Events ev;
  ev.Listen(net);
  int sent = 0;
  // This sender would report success, so a ping sent by mistake would show both in the result and
  // in the count.
  net.SetEchoSender([&](uint32_t, int) {
    ++sent;
    return Net::EchoReply{true, 0, 1};
  });
  net.SetResolver([](const std::string&, uint32_t&) { return false; });
  EXPECT_FALSE(net.DoPing("servidor.inexistente"));
  EXPECT_EQ(net.lastIP(), "No IP");
  EXPECT_EQ(sent, 0);
  ASSERT_EQ(ev.errors.size(), 1u);
  EXPECT_EQ(ev.errors[0].rfind("Ping failed, error = ", 0), 0u);
}

TEST(NetLookup, PadsTheCallersTextAndKeepsTheLastAddress) {
  Net net;
  EXPECT_EQ(net.lastIP(), "");
  std::string host = "localhost";
  EXPECT_EQ(net.pingGetHostByName(host), "127.0.0.1");
  EXPECT_EQ(host.size(), 64u);
  EXPECT_EQ(host.substr(0, 9), "localhost");
  // Characters 9 to 63 must all be NUL.
  EXPECT_EQ(host.find_first_not_of('\0', 9), std::string::npos);

  std::string dotted = "127.20.30.40";
  EXPECT_EQ(net.pingGetHostByName(dotted), "127.20.30.40");

  std::string empty;
  // An empty name fails before the resolver is asked, and it replaces the address kept from the
  // lookup before.
  EXPECT_EQ(net.pingGetHostByName(empty), "No IP");
  EXPECT_EQ(net.lastIP(), "No IP");

  net.SetResolver([](const std::string& h, uint32_t& a) {
    // The comparison matches only if the padding was removed before the resolver was called.
    if (h != "cia.example") return false;
    a = ::inet_addr("127.0.0.7");
    return true;
  });
  std::string named = "cia.example";
  EXPECT_EQ(net.pingGetHostByName(named), "127.0.0.7");
  std::string unknown = "otra.example";
  EXPECT_EQ(net.pingGetHostByName(unknown), "No IP");
}

TEST(NetLookup, HostTextLongerThan64IsRefused) {
  Net net;
  net.SetResolver([](const std::string&, uint32_t&) { return false; });
  // 64 is the longest text accepted; it gets no padding and is still looked up whole.
  std::string fits(64, 'a');
  EXPECT_EQ(net.pingGetHostByName(fits), "No IP");
  std::string tooLong(65, 'a');
  EXPECT_THROW(net.pingGetHostByName(tooLong), AddsError);
  // The refusal comes before the padding, so the caller's text is unchanged.
  EXPECT_EQ(tooLong.size(), 65u);
  EXPECT_THROW(net.DoPing(std::string(65, 'a')), AddsError);
}

TEST(NetAddress, DottedTextToNetworkOrderNumber) {
  std::string ip = "127.0.0.1";
  EXPECT_EQ(static_cast<uint32_t>(Net::IP2Long(ip)), htonl(0x7F000001u));
  EXPECT_EQ(ip, "127.0.0.1");
  EXPECT_EQ(static_cast<uint32_t>(Net::IP2Long("1.2.3.4")), htonl(0x01020304u));
  // "No IP" turns into all ones, the broadcast address, which is why DoPing compares the text
  // before converting it.
  EXPECT_EQ(Net::IP2Long("No IP"), -1);
  EXPECT_EQ(Net::IP2Long(""), -1);
}

TEST(NetCache, NoCacheHereLeavesTheListEmpty) {
  Net net;
  net.DeleteItemInCache("http://127.0.0.1/x");
  net.GetCacheURLList();
  EXPECT_TRUE(net.CacheURLList().empty());
  EXPECT_EQ(&Net::Shared(), &Net::Shared());
}

}  // namespace
