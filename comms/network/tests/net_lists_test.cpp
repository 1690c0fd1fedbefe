/*
 * Covers the network lists, the small conversion helpers, the messaging calls and the file
 * download of AddsNet. The list tests replace the system's sources with fixture files through
 * netsources::Set, a setting outside the test object that has to be put back afterwards. The
 * download tests run against scripted peers or a real local HTTP server and look at two things
 * together: the returned flag and what is on disk. A refused or incomplete download must create no
 * file and must leave an existing one as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "comms/network/adds_net.h"
#include "comms/network/net_sources.h"
#include "core/base/win1252.h"
#include "test_support/clocks.h"
#include "test_support/net_peer.h"
#include "test_support/temp_dir.h"

namespace {

// The adapters, routes, leases and TCP table of a fixture machine.
class NetListsTest : public TempDirTest {
 protected:
  // The base comes first, as it prepares the temporary folder. The fixture gives eth0 and eth1 an
  // address and leaves wlan0 without one, which the local address list has to cope with.
  void SetUp() override {
    TempDirTest::SetUp();
    netsources::Sources s;
    s.route = OSTREVO_FIXTURES "/route";
    s.tcp = OSTREVO_FIXTURES "/tcp";
    s.dhcpLeaseDirs = {OSTREVO_FIXTURES "/leases"};
    s.interfaces = {{"eth0", "192.168.0.10"}, {"wlan0", ""}, {"eth1", "172.16.0.2"}};
    netsources::Set(s);
  }
  void TearDown() override {
    // An empty Sources puts the defaults back. Without this a later test such as
    // FindsAListeningSocketOfThisProgram would read the fixture's TCP table and not the machine's.
    netsources::Set({});
    TempDirTest::TearDown();
  }
  AddsNet net_;
};

TEST_F(NetListsTest, AdapterListsJoinedBySeparatorWithoutTheLastOne) {
  // An adapter appears once for each of its gateways, so eth0 is listed twice, and adapters
  // without a gateway are left out.
  EXPECT_EQ(AddsNet::NET_GatewayList(","), "eth0:192.168.0.1,eth0:192.168.0.2");
  EXPECT_EQ(AddsNet::NET_GatewayList(" | "), "eth0:192.168.0.1 | eth0:192.168.0.2");
  EXPECT_EQ(AddsNet::NET_DHCPServerList(";"), "eth0:192.168.0.253;wlan0:10.1.1.1");
  // An adapter without an address shows the empty address.
  EXPECT_EQ(AddsNet::NET_LocalIPList(","), "192.168.0.10,0.0.0.0,172.16.0.2");
  // Sources are replaced as a whole. Files that do not exist give empty lists and no error.
  netsources::Sources bare;
  bare.route = Path("none");
  bare.dhcpLeaseDirs = {Path("none")};
  bare.interfaces = {{"eth0", "192.168.0.10"}};
  netsources::Set(bare);
  EXPECT_EQ(AddsNet::NET_GatewayList(","), "");
  EXPECT_EQ(AddsNet::NET_DHCPServerList(","), "");
}

TEST_F(NetListsTest, TcpTableRowsAndFilters) {
  // The return value is the number of rows, and the rows themselves are left in Net_Stat_Lista.
  ASSERT_EQ(net_.NET_Stat(), 4);
  ASSERT_EQ(net_.Net_Stat_Lista.size(), 4u);
  // The first five columns are for reading: local address and port, remote address and port,
  // state. The other five repeat them as stored numbers, with the port bytes swapped: 22 * 256 =
  // 5632. Each column ends in a tab, the last one too.
  EXPECT_EQ(net_.Net_Stat_Lista[0], "0.0.0.0\t22\t0.0.0.0\t0\tLISTEN\t0\t5632\t0\t0\t2\t");
  // Port bytes C0 00: 49152 in host order, 192 as stored.
  EXPECT_EQ(net_.Net_Stat_Lista[1],
            "127.0.0.1\t5432\t127.0.0.1\t49152\tESTAB\t16777343\t14357\t16777343\t192\t5\t");
  EXPECT_EQ(net_.Net_Stat_Lista[2],
            "192.168.0.10\t49152\t93.184.216.34\t80\tESTAB\t167815360\t192\t584628317\t20480\t5\t");
  EXPECT_EQ(net_.Net_Stat_Lista[3].rfind("192.168.0.10\t49153\t93.184.216.34\t443\tTIME_WAIT\t", 0), 0u);

  struct Case {
    bool noLocal;
    int state;
    long long localPort, remotePort;
    long long rows;
  } cases[] = {
      {true, 0, 0, 0, 2},   {false, 2, 0, 0, 1},  {false, 5, 0, 0, 2},      {false, 11, 0, 0, 1},
      {false, 0, 22, 0, 1}, {false, 0, 0, 80, 1}, {false, 5, 49152, 80, 1}, {false, 2, 0, 80, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(net_.NET_Stat(c.noLocal, c.state, c.localPort, c.remotePort), c.rows)
        << c.noLocal << " " << c.state << " " << c.localPort << " " << c.remotePort;
    // The list is built anew by each call, so no rows of the previous filter remain.
    EXPECT_EQ(static_cast<long long>(net_.Net_Stat_Lista.size()), c.rows);
  }
  netsources::Sources none;
  none.tcp = Path("missing");
  netsources::Set(none);
  // A table that cannot be read gives -1, which keeps it apart from 0, a table where nothing
  // matched. The old rows are dropped in both cases.
  EXPECT_EQ(net_.NET_Stat(), -1);
  EXPECT_TRUE(net_.Net_Stat_Lista.empty());
}

TEST(NetStat, FindsAListeningSocketOfThisProgram) {
  // Uses the real sources of the machine. The port is left at 0 in the address, so the system
  // picks a free one and getsockname tells which.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(fd, 1), 0);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  const int port = ntohs(a.sin_port);
  AddsNet net;
  // State 2 and the port together narrow the table to this one socket, whatever else is listening
  // on the machine.
  EXPECT_EQ(net.NET_Stat(false, 2, port), 1);
  ASSERT_EQ(net.Net_Stat_Lista.size(), 1u);
  EXPECT_EQ(net.Net_Stat_Lista[0].rfind("127.0.0.1\t" + std::to_string(port) + "\t0.0.0.0\t0\tLISTEN\t", 0),
            0u);
  EXPECT_EQ(net.NET_Stat(true, 2, port), 0) << "loopback left out";
  ::close(fd);
}

TEST_F(NetListsTest, ClosingAConnectionRefusesRowsOutsideTheList) {
  net_.NET_Stat();
  // Row 1 does exist in the list of four, yet it gives false like the rows outside it.
  for (long long row : {0LL, -1LL, 5LL, 1LL}) EXPECT_FALSE(net_.Net_Stat_CloseConnection(row)) << row;
}

TEST(NetHelpers, AddressPortAndStateTexts) {
  // The lowest byte comes first in the text: 7F is 127 and the top byte 01 is the last number.
  EXPECT_EQ(AddsNet::NET_IPToString(0x0100007F), "127.0.0.1");
  EXPECT_EQ(AddsNet::NET_IPToString(0), "0.0.0.0");
  long long port = 0;
  // The two low bytes change places: 00C0 becomes C000, which is 49152. In the next call 5000
  // becomes 0050, which is 80.
  AddsNet::NET_PortToHost(0x00C0, port);
  EXPECT_EQ(port, 49152);
  AddsNet::NET_PortToHost(0x7FFF5000, port);  // the upper 16 bits do not count
  EXPECT_EQ(port, 80);
  // Numbers outside the known states, such as 0 and 13, give an empty text and no error.
  const std::pair<int, std::string> states[] = {
      {1, "CLOSED"}, {2, "LISTEN"}, {5, "ESTAB"}, {11, "TIME_WAIT"}, {12, "DELETE_TCB"}, {0, ""}, {13, ""}};
  for (const auto& [n, name] : states) EXPECT_EQ(AddsNet::NET_TcpStateName(n), name) << n;
}

TEST(NetResources, NothingVisibleGivesFalseAndAnEmptyList) {
  AddsNet net;
  // An old entry is put in first, to show that the list is emptied even when the call returns
  // false.
  net.NET_Recursos = {"viejo"};
  EXPECT_FALSE(net.NET_UpdateRecursos("", 0));
  EXPECT_TRUE(net.NET_Recursos.empty());
  EXPECT_FALSE(net.NET_UpdateRecursos("WORKGROUP", 1));
}

TEST(NetMessages, NoMessageServiceAndAnEmptyMessageIsNotSent) {
  // The empty message is caught before any sending, hence a text different from the error of the
  // next call.
  NET_MailslotMessage empty{"a", "PC2", ""};
  EXPECT_EQ(AddsNet::NET_MailslotSend(empty), "No message specified; nothing to do.");
  NET_MailslotMessage m{"", "PC2", "hola"};
  EXPECT_EQ(AddsNet::NET_MailslotSend(m), "Error enviando el mensaje.");
  // The call fills an empty sender in the caller's own structure, and it does so even though the
  // sending then fails.
  EXPECT_EQ(m.From, "Mailslot System Message");
  EXPECT_FALSE(AddsNet::NET_SendMessage("a", "PC2", ""));
  EXPECT_FALSE(AddsNet::NET_SendMessage("a", "PC2", "hola"));
  EXPECT_FALSE(AddsNet::NET_BroadcastMessage("PC2", "a", "hola"));
}

TEST(NetTime, TimeTextByPositionsAndNoBoxForTheQuery) {
  // Date in characters 6 to 17, time in 17 to 25.
  DateTime t = AddsNet::NET_TIMEFormatDateTime("Hora:15/12/2026  10:30:05");
  DateTime::Parts p = t.Split();
  EXPECT_EQ(p.year, 2026);
  EXPECT_EQ(p.month, 12);
  EXPECT_EQ(p.day, 15);
  EXPECT_EQ(p.hour, 10);
  EXPECT_EQ(p.minute, 30);
  EXPECT_EQ(p.second, 5);
  // The serial counts in days, so 5 seconds are 5.0 / 86400. The margin allows for the time
  // between the two readings of the clock. A text that is no network time gives the present
  // moment, not a zero date.
  auto near = [](DateTime a, DateTime b) { return std::abs(a.serial - b.serial) < 5.0 / 86400; };
  EXPECT_TRUE(near(AddsNet::NET_TIMEFormatDateTime("no es una hora de red"), DateTime::Now()));
  EXPECT_TRUE(near(AddsNet::NET_TIMEFormatDateTime(""), DateTime::Now()));
  SocketXCtl s;
  EXPECT_TRUE(AddsNet::NET_TIME(s).IsZero());
}

class DownloadTest : public TempDirTest {
 protected:
  // As in the other network fixtures, the time-outs of the downloads run on this clock.
  FastClock clock_;
};

TEST_F(DownloadTest, FetchesTheFileWholeFollowingARedirection) {
  // All 256 byte values, the zero byte included, followed by both end markers and 5000 more bytes.
  // Reading it as text, or stopping at a marker, would give a different file.
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  bytes += "</HTML>\r\n.END.\r\n" + std::string(5000, 'q');
  std::filesystem::create_directory(Path("www"));
  WriteBytes(Path("www/f.bin"), bytes);
  Peer server({"-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", Path("www")}, false);
  ASSERT_GT(server.port(), 0);
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
  EXPECT_TRUE(AddsNet::NET_DownloadFile(base + "/f.bin", Path("copia.bin")));
  EXPECT_EQ(ReadBytes(Path("copia.bin")), bytes);

  // The address in Location is absolute and names another port, so following it means opening a
  // second connection to the real server.
  WriteBytes(Path("moved"),
             "HTTP/1.0 302 Found\r\nLocation: " + base + "/f.bin\r\nContent-Length: 0\r\n\r\n");
  Peer redirect({"tcp", Path("record"), Path("moved"), "close"});
  EXPECT_TRUE(AddsNet::NET_DownloadFile("http://127.0.0.1:" + std::to_string(redirect.port()) + "/old",
                                        Path("otra.bin")));
  EXPECT_EQ(ReadBytes(Path("otra.bin")), bytes);
  // The request carries a Host line that includes the port.
  EXPECT_NE(WaitForFile(Path("record.1")).find("\r\nHost: 127.0.0.1:"), std::string::npos);

  EXPECT_FALSE(AddsNet::NET_DownloadFile(base + "/no-existe", Path("nada.bin")));
  // The answer to an unknown page has a body of its own, which must not end up on disk under the
  // requested name.
  EXPECT_FALSE(std::filesystem::exists(Path("nada.bin")));
  // Only the refusal of the https address is checked; no server stands behind it.
  EXPECT_FALSE(AddsNet::NET_DownloadFile("https://127.0.0.1/x", Path("nada.bin")));
  EXPECT_FALSE(
      AddsNet::NET_DownloadFile("http://127.0.0.1:" + std::to_string(DeadPort()) + "/x", Path("nada.bin")));
  EXPECT_FALSE(std::filesystem::exists(Path("nada.bin")));
}

TEST_F(DownloadTest, TheFileIsTheBodyAsItsFramingGivesIt) {
  std::string sixty;
  for (int i = 0; i < 60; ++i) sixty += static_cast<char>('A' + i % 26);
  const std::string chunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  // Chunk sizes are hexadecimal: 1a is 26 letters and 10 is 16 characters, 42 in all. The text
  // after the semicolon is an extension and does not belong to the data.
  const std::string chunks = "1a\r\nabcdefghijklmnopqrstuvwxyz\r\n10;parte=2\r\n0123456789ABCDEF\r\n";
  // Extra bytes after an announced length are cut off: 60 are sent and 30 kept. Chunks need the
  // closing one of size 0, and leading zeros in a size do no harm. The size 1000000000 is
  // hexadecimal for 2 to the power of 36, that is 64 GiB, and is refused from the number alone.
  struct Case {
    std::string why, answer, mode;
    std::optional<std::string> file;  // none: no download
  } cases[] = {
      {"more bytes than announced", "HTTP/1.0 200 OK\r\nContent-Length: 30\r\n\r\n" + sixty, "close",
       sixty.substr(0, 30)},
      {"more bytes than announced, the connection kept",
       "HTTP/1.0 200 OK\r\nContent-Length: 30\r\n\r\n" + sixty, "keep", sixty.substr(0, 30)},
      {"chunks", chunkedHead + chunks + "0\r\n\r\n", "close", "abcdefghijklmnopqrstuvwxyz0123456789ABCDEF"},
      {"chunks with trailer lines",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n" + chunks + "0\r\nX-Suma: 1\r\n\r\n", "close",
       "abcdefghijklmnopqrstuvwxyz0123456789ABCDEF"},
      {"chunks cut before the last one", chunkedHead + chunks, "close", std::nullopt},
      {"a chunk cut short", chunkedHead + "1a\r\nabc", "close", std::nullopt},
      {"a chunk size that is no number", chunkedHead + "zz\r\nabc\r\n0\r\n\r\n", "close", std::nullopt},
      {"chunk sizes written with leading zeros",
       chunkedHead + "000000001a\r\nabcdefghijklmnopqrstuvwxyz\r\n0000000000\r\n\r\n", "close",
       "abcdefghijklmnopqrstuvwxyz"},
      {"a chunk size beyond what a file may hold", chunkedHead + "1000000000\r\nabc\r\n0\r\n\r\n", "close",
       std::nullopt},
      {"a length below zero", "HTTP/1.0 200 OK\r\nContent-Length: -1\r\n\r\n" + sixty, "close", std::nullopt},
      {"a length that is no number", "HTTP/1.0 200 OK\r\nContent-Length: treinta\r\n\r\n" + sixty, "close",
       std::nullopt},
      {"chunks still coming at the time-out", chunkedHead + chunks, "keep", std::nullopt},
      {"another coding", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n" + chunks + "0\r\n\r\n",
       "close", std::nullopt},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Names are numbered so that a file left by an earlier row cannot pass for the result of this
    // one.
    const std::string answer = Path("answer" + std::to_string(++n));
    const std::string file = Path("file" + std::to_string(n) + ".bin");
    WriteBytes(answer, c.answer);
    Peer peer({"tcp", Path("record"), answer, c.mode});
    ASSERT_GT(peer.port(), 0);
    // The same field settles the flag and the file: true goes with the exact bytes, false with no
    // file at all.
    EXPECT_EQ(AddsNet::NET_DownloadFile("http://127.0.0.1:" + std::to_string(peer.port()) + "/f.bin", file),
              c.file.has_value());
    if (c.file)
      EXPECT_EQ(ReadBytes(file), *c.file);
    else
      EXPECT_FALSE(std::filesystem::exists(file));
  }
}

TEST_F(DownloadTest, AnAnswerCutInItsHeadersOrWithTwoLengthsLeavesTheOldFile) {
  const std::string ten = "0123456789";
  const std::string ok = "HTTP/1.1 200 OK\r\n";
  // A body that arrives whole does not help if the header block is cut or its lengths differ.
  // Equal lengths, on two lines or in one list, count as one, and the name of the header may be in
  // any case.
  struct Case {
    std::string why, answer, mode;
    std::optional<std::string> file;  // none: no download, the old file kept
  } cases[] = {
      {"closed after the status line", ok, "close", std::nullopt},
      {"closed inside the status line", "HTTP/1.1 200 OK", "close", std::nullopt},
      {"closed after some header lines", ok + "Server: prueba\r\nDate: Mon, 18 Oct 2010\r\n", "close",
       std::nullopt},
      {"closed inside a header line", ok + "Server: prueba\r\nConten", "close", std::nullopt},
      {"closed after the length, before the blank line", ok + "Content-Length: 10\r\n", "close",
       std::nullopt},
      {"closed after a length of none, before the blank line", ok + "Content-Length: 0\r\n", "close",
       std::nullopt},
      {"closed after the chunked coding, before the blank line", ok + "Transfer-Encoding: chunked\r\n",
       "close", std::nullopt},
      {"half a header block, then closed", ok + "Server: prueba\r\nContent-Length: 10\r\n\r\n" + ten, "early",
       std::nullopt},
      {"two lengths, 5 and 10", ok + "Content-Length: 5\r\nContent-Length: 10\r\n\r\n" + ten, "close",
       std::nullopt},
      {"two lengths, 10 and 5", ok + "Content-Length: 10\r\nContent-Length: 5\r\n\r\n" + ten, "close",
       std::nullopt},
      {"two lengths, the connection kept", ok + "Content-Length: 5\r\nContent-Length: 10\r\n\r\n" + ten,
       "keep", std::nullopt},
      {"a list of two lengths", ok + "Content-Length: 5, 10\r\n\r\n" + ten, "close", std::nullopt},
      {"a list with a member that is no number", ok + "Content-Length: 10, diez\r\n\r\n" + ten, "close",
       std::nullopt},
      {"two codings on two lines",
       ok + "Transfer-Encoding: chunked\r\nTransfer-Encoding: gzip\r\n\r\na\r\n" + ten + "\r\n0\r\n\r\n",
       "close", std::nullopt},
      // The same length said twice says one length.
      {"the same length on two lines", ok + "Content-Length: 10\r\ncontent-length: 10\r\n\r\n" + ten, "close",
       ten},
      {"the same length twice in a list", ok + "Content-Length: 10, 10\r\n\r\n" + ten, "close", ten},
  };
  // The file is named by a suite text; its folder's name in Windows-1252.
  const std::string folder = Path("Descargas del año");
  std::filesystem::create_directory(folder);
  // The size is given because the text holds a zero byte, where a plain literal would end: 16 + 2
  // + 1 + 1 + 3 = 23.
  const std::string old = std::string("la copia de ayer\r\n\xF1\0fin", 23);
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string answer = Path("cut" + std::to_string(++n));
    const std::string file = folder + "/Fichero.bin";
    // Written again for each row, since a row that succeeds replaces it.
    WriteBytes(file, old);
    WriteBytes(answer, c.answer);
    Peer peer({"tcp", Path("record"), answer, c.mode});
    ASSERT_GT(peer.port(), 0);
    // The call takes the name in Windows-1252, while the test's own file functions use the UTF-8
    // name. Both must lead to the same file in the folder with the ñ.
    EXPECT_EQ(AddsNet::NET_DownloadFile("http://127.0.0.1:" + std::to_string(peer.port()) + "/f.bin",
                                        win1252::FromUtf8(file)),
              c.file.has_value());
    // Without an expected file the old bytes must still be there, whole and unchanged.
    EXPECT_EQ(ReadBytes(file), c.file.value_or(old));
    // Nothing beside it: no temporary left behind.
    std::vector<std::string> names;
    // The folder is read after each row, failed or not, and must hold the one file under its exact
    // name.
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"Fichero.bin"});
  }
}

TEST_F(DownloadTest, AFileStillComingAtTheTimeOutIsNoDownload) {
  // No length, and the connection kept open past the time-out: what came
  // is only a part of the file.
  WriteBytes(Path("part"), "HTTP/1.0 200 OK\r\n\r\nla primera parte");
  Peer peer({"tcp", Path("record"), Path("part"), "keep"});
  // With no length, only a close could have shown that the file was whole. The same bytes with
  // "close" would be a different case.
  EXPECT_FALSE(AddsNet::NET_DownloadFile("http://127.0.0.1:" + std::to_string(peer.port()) + "/f.bin",
                                         Path("parte.bin")));
  EXPECT_FALSE(std::filesystem::exists(Path("parte.bin")));
}

}  // namespace
