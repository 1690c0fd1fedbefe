/*
 * Checks single UDP sends through a socket control, the test for dotted IP addresses, and the
 * states the control goes through as a stream socket. The UDP tests share a fixture whose peer
 * process stores what it receives in numbered files, and a test waits for a file to see what
 * really arrived. One control serves all the sends of a test, so each send must leave it ready for
 * the next. The other tests need no peer.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "comms/network/adds_net.h"
#include "core/base/win1252.h"
#include "test_support/clocks.h"
#include "test_support/net_peer.h"
#include "test_support/temp_dir.h"

namespace {

class UdpTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // The peer gets a path in the scratch folder, so it is started only after the base SetUp. A
    // failed port check here keeps the test body from running.
    peer_ = std::make_unique<Peer>(std::vector<std::string>{"udp", Path("dgram")});
    ASSERT_GT(peer_->port(), 0);
  }
  // Numbers start at 1 for each test's peer and follow the order of arrival.
  std::string Datagram(int n) { return WaitForFile(Path("dgram") + "." + std::to_string(n)); }
  std::string Port() const { return std::to_string(peer_->port()); }

  FastClock clock_;
  SocketXCtl socket_;
  std::unique_ptr<Peer> peer_;
};

TEST_F(UdpTest, SendsOneDatagramToHostAndPortGivenEitherWay) {
  const std::string text = W("dominio-año.example");
  EXPECT_TRUE(AddsNet::SocketX_UDP(socket_, "127.0.0.1:" + Port(), "", text));
  EXPECT_EQ(Datagram(1), text);  // the suite's bytes, unchanged ("ñ" is F1)
  EXPECT_EQ(socket_.State(), SocketXCtl::kClosed);
  EXPECT_TRUE(AddsNet::SocketX_UDP(socket_, "127.0.0.1", Port(), "segundo"));
  EXPECT_EQ(Datagram(2), "segundo");
  // A host name goes to the control as it is, and the control reaches it.
  EXPECT_TRUE(AddsNet::SocketX_UDP(socket_, "localhost", Port(), "por nombre"));
  EXPECT_EQ(Datagram(3), "por nombre");
}

TEST_F(UdpTest, ARefusedDatagramIsToldFromADeliveredOne) {
  // Sent either way; only the socket's report tells that nothing received it.
  EXPECT_TRUE(AddsNet::SocketX_UDP(socket_, "127.0.0.1", std::to_string(DeadPort(SOCK_DGRAM)), "nadie"));
  // The call above still returned true, so the refusal shows only here.
  EXPECT_EQ(socket_.DatagramError(), ECONNREFUSED);
  EXPECT_EQ(socket_.State(), SocketXCtl::kClosed);
  EXPECT_TRUE(AddsNet::SocketX_UDP(socket_, "127.0.0.1", Port(), "recibido"));
  // Still number 1, since the refused datagram never reached this peer.
  EXPECT_EQ(Datagram(1), "recibido");
  EXPECT_EQ(socket_.DatagramError(), 0);
}

TEST_F(UdpTest, WithoutAPortNothingIsSentAndTheControlIsNotTouched) {
  // A marker value: finding it unchanged after the call shows that the control was not set up for
  // a datagram.
  socket_.SocketType = SocketXCtl::kStream;
  EXPECT_FALSE(AddsNet::SocketX_UDP(socket_, "127.0.0.1", "", "x"));
  EXPECT_EQ(socket_.SocketType, SocketXCtl::kStream);
  // With pPort given the host is not split, so "host:port" cannot be reached.
  EXPECT_FALSE(AddsNet::SocketX_UDP(socket_, "127.0.0.1:" + Port(), Port(), "x"));
  EXPECT_EQ(socket_.State(), SocketXCtl::kClosed);
}

TEST(IPNumberIsValid, DottedAddressesAndTheTrimmedVariable) {
  struct Case {
    std::string ip;
    bool valid;
  } cases[] = {
      {"10.0.0.10", true},   {"192.168.100.255", true}, {"1.2.3.4", false},  // too short
      {"10.0.0.256", false}, {"10.0.10.", false},       {"10.0.0.0.1", false},   {"10..0.100", true},
      {"10.0.a.10", false},  {"10.0.0.-1", false},      {"1000.0.0.1", false},   {"0000000001.0.0.1", true},
      {"", false},           {"10.0.0.10x", false},     {"host.name.es", false},
  };
  for (const auto& c : cases) {
    // The check trims its argument in place, so it needs a modifiable copy.
    std::string ip = c.ip;
    EXPECT_EQ(AddsNet::NET_IPNumberIsValid(ip), c.valid) << c.ip;
  }
  std::string spaced = "  10.0.0.10 ";
  EXPECT_TRUE(AddsNet::NET_IPNumberIsValid(spaced));
  EXPECT_EQ(spaced, "10.0.0.10");
}

TEST(SocketXCtl, StatesOfAStreamSocket) {
  SocketXCtl s;
  EXPECT_EQ(s.State(), SocketXCtl::kClosed);
  EXPECT_FALSE(s.Send("x"));
  EXPECT_FALSE(s.LastErrorText().empty());
  ASSERT_TRUE(s.Create());
  EXPECT_EQ(s.State(), SocketXCtl::kCreated);
  EXPECT_FALSE(s.Send("x")) << "not connected";
  s.RemoteAddress = "127.0.0.1";
  s.RemotePort = DeadPort();
  ASSERT_TRUE(s.Connect());
  // Connect returns before the outcome is known, so the state is polled for up to 200 x 5 ms,
  // about one second.
  for (int i = 0; i < 200 && s.State() != SocketXCtl::kConnectFailed; ++i) usleep(5000);
  EXPECT_EQ(s.State(), SocketXCtl::kConnectFailed);
  EXPECT_TRUE(s.Close());
  EXPECT_EQ(s.State(), SocketXCtl::kClosed);
  ASSERT_TRUE(s.Create());
  // Above 65535, the highest port number.
  s.RemotePort = 70000;
  EXPECT_FALSE(s.Connect());
  s.SocketType = 7;
  EXPECT_FALSE(s.Create());
}

}  // namespace
