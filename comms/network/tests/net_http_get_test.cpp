/*
 * Drives AddsNet::NET_HTTPget against local peers that answer with scripted bytes, and checks both
 * the request sent and the text handed back. A test writes the answer through Serve, makes the
 * call on the shared socket_, then compares the result and, where the request matters, the bytes
 * the peer recorded. Much of the work is about how an answer ends: by its announced length, by an
 * end marker, by the close or by the time-out. The result has three forms to tell apart: no value
 * without a connection, a text starting "Error: (" for a failed request, and otherwise the raw
 * answer with its headers.
 */
#include <gtest/gtest.h>

#include "comms/network/adds_net.h"
#include "core/base/win1252.h"
#include "test_support/clocks.h"
#include "test_support/net_peer.h"
#include "test_support/temp_dir.h"

namespace {

// Expected right after the request line in each recorded request. The text ends in its own line
// break, so an extra header or the Connection line can be appended directly. The comparisons are
// byte for byte, so a change of order or spelling in the sender shows up here.
const std::string kHeaders =
    "Accept: text/plain\r\n"
    "Accept-Language: en-us\r\n"
    "User-Agent: Mozilla/4.0 (compatible; MSIE 5.0; Windows 98; DigExt)\r\n";

// Here() and Request() depend on Serve having run: Here() reads the port through peer_, which is
// null until then.
class HttpGetTest : public TempDirTest {
 protected:
  // A peer answering every request with `response`.
  Peer& Serve(const std::string& response, const std::string& mode = "close", int chunk = 0,
              int pauseMs = 0) {
    // The response file has to exist before the peer starts, since the peer is only given its
    // path. A second Serve in the same test overwrites this file while the earlier peer is still
    // alive, because that one is destroyed only when peer_ is assigned.
    WriteBytes(Path("response"), response);
    std::vector<std::string> args = {"tcp", Path("record"), Path("response"), mode};
    // The piece size and the pause go together. With chunk 0 neither is passed and pauseMs has no
    // effect.
    if (chunk) {
      args.push_back(std::to_string(chunk));
      args.push_back(std::to_string(pauseMs));
    }
    peer_ = std::make_unique<Peer>(args);
    return *peer_;
  }
  // Requests are numbered from 1 in the order the peer gets them. The file is waited for because
  // the peer writes it on its own schedule, perhaps after the call has returned.
  std::string Request(int n) { return WaitForFile(Path("record") + "." + std::to_string(n)); }
  std::string Here() const { return "127.0.0.1:" + std::to_string(peer_->port()); }

  // Lives as long as the fixture, so the time-outs of a test run on this clock unless the test
  // sets another one. Durations are therefore measured with pump::Now() and not with a system
  // clock.
  FastClock clock_;
  // One socket serves all the calls of a test, which is why so many checks ask for kClosed
  // afterwards: the next call starts from that state.
  SocketXCtl socket_;
  std::unique_ptr<Peer> peer_;
};

TEST_F(HttpGetTest, SendsTheRequestLinePageAndPortTakenFromTheAddress) {
  Serve("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok");
  const std::string port = std::to_string(peer_->port());
  struct Case {
    std::string host, page, portArg, requestLine;
  } cases[] = {
      {"127.0.0.1:" + port, "", "", "GET / HTTP/1.0"},
      {"127.0.0.1:" + port + "/cgi/x.cgi?a=1", "", "", "GET /cgi/x.cgi?a=1 HTTP/1.0"},
      {"http://127.0.0.1:" + port + "/a/b", "", "", "GET /a/b HTTP/1.0"},
      {"localhost:" + port + "/by-name", "", "", "GET /by-name HTTP/1.0"},
      {"127.0.0.1:" + port + "/old", "/new", "", "GET /new HTTP/1.0"},
      {"127.0.0.1:" + port + "/x", "\\back", "", "GET \\back HTTP/1.0"},
      {"127.0.0.1:" + port + "/x", "plain", "", "GET /plain HTTP/1.0"},
      {"  127.0.0.1  ", "/p", port, "GET /p HTTP/1.0"},
      {"127.0.0.1:1/q", "", port, "GET /q HTTP/1.0"},
      {"ftp://127.0.0.1:" + port + "/f", "", "", "GET /f HTTP/1.0"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    auto got = AddsNet::NET_HTTPget(socket_, c.host, c.page, c.portArg);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok");
    // A single peer answers all the rows, so the record number grows by one with each call. A row
    // that sent two requests, or none, would put the later rows out of step.
    EXPECT_EQ(Request(++n), c.requestLine + "\r\n" + kHeaders + "Connection: Keep-Alive\r\n\r\n");
    EXPECT_EQ(socket_.State(), SocketXCtl::kClosed);
  }
}

TEST_F(HttpGetTest, AdditionalHeaderLineGoesBeforeConnection) {
  Serve("HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n");
  // The extra header is an optional value. Left out, as in the test above, it adds nothing; given,
  // it is written with a line break of its own.
  AddsNet::NET_HTTPget(socket_, Here() + "/h", "", "", 0, std::string("X-Id: 7"));
  EXPECT_EQ(Request(1), "GET /h HTTP/1.0\r\n" + kHeaders + "X-Id: 7\r\nConnection: Keep-Alive\r\n\r\n");
  // Given empty, the extra line is an empty line of its own.
  AddsNet::NET_HTTPget(socket_, Here() + "/h", "", "", 0, std::string());
  EXPECT_EQ(Request(2), "GET /h HTTP/1.0\r\n" + kHeaders + "\r\nConnection: Keep-Alive\r\n\r\n");
}

TEST_F(HttpGetTest, LineBreaksFromOutsideInputCannotAddHeaderLines) {
  Serve("HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n");
  // A page (a domain taken from a server's list, say) with a line break.
  AddsNet::NET_HTTPget(socket_, Here() + "/DynIP?D=a\r\nX-Evil: 1\r\n");
  // Carriage return becomes %0D and line feed %0A, while the blank and the colon of "X-Evil: 1"
  // stay as they are. The whole page thus remains inside the request line.
  EXPECT_EQ(Request(1),
            "GET /DynIP?D=a%0D%0AX-Evil: 1%0D%0A HTTP/1.0\r\n" + kHeaders + "Connection: Keep-Alive\r\n\r\n");
  // An extra header with a line break is refused before anything is sent.
  auto got = AddsNet::NET_HTTPget(socket_, Here(), "", "", 0, std::string("X-A: 1\r\nX-B: 2"));
  ASSERT_TRUE(got.has_value());
  // rfind with position 0 can only match at the start, so this is a "begins with" test. The number
  // and wording after the bracket are left open.
  EXPECT_EQ(got->rfind("Error: (", 0), 0u) << *got;
  EXPECT_EQ(socket_.State(), SocketXCtl::kClosed);
}

TEST_F(HttpGetTest, ReadsByTheAnnouncedLengthPastMarkersInTheBody) {
  // The body is 42 bytes long and its first marker ends at byte 16, so a reader that stopped at
  // markers would lose 26 bytes.
  const std::string body = "<html>uno</HTML>\r\n.END.\r\ndos</html> y tres";
  const std::string response =
      "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  // Kept alive and sent in small pieces: only the length can tell the end,
  // and the length line itself arrives split.
  Serve(response, "keep", 7, 5);
  // On the real clock: the rest after a marker is waited for while it
  // keeps coming, and a loaded machine must not make the peer's pauses
  // look long.
  pump::SetClock({});
  const pump::Millis start = pump::Now();
  auto got = AddsNet::NET_HTTPget(socket_, Here(), "", "", 30);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, response);
  // The limit lies 5 seconds under the time-out of 30. Ending by the time-out would return the
  // same text, so only the elapsed time tells the two apart.
  EXPECT_LT(pump::Now() - start, 25000) << "ended by the length, not by the time-out";
}

TEST_F(HttpGetTest, WithoutALengthTheMarkersEndTheAnswer) {
  struct Case {
    std::string response;
  } cases[] = {
      {"HTTP/1.0 200 OK\r\n\r\n<html>hola</html>"},
      {"HTTP/1.0 200 OK\r\n\r\nlinea\r\n.END.\r\n"},
      {"HTTP/1.0 200 OK\r\nContent-Length: nada\r\n\r\n<HTML></HTML>"},
  };
  // The peer keeps the connection open in all the rows, so neither a close nor a length can end
  // the wait. The third row counts as one without a length because "nada" is no number.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.response);
    Serve(c.response, "keep");
    // Taken after Serve, so that starting the peer is not counted as waiting.
    const pump::Millis start = pump::Now();
    auto got = AddsNet::NET_HTTPget(socket_, Here(), "", "", 30);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, c.response);
    EXPECT_LT(pump::Now() - start, 25000);
  }
}

TEST_F(HttpGetTest, KeptAliveAnswerWithoutEndIsReturnedAtTheTimeOut) {
  const std::string response = "HTTP/1.0 200 OK\r\n\r\nsin final";
  Serve(response, "keep");
  // The window keeps running all through the wait: the events are served
  // on every poll, not once before a blocking wait (the count is kept low
  // so that a loaded machine, which polls less often, still passes).
  int pumped = 0;
  pump::SetEventPump([&] { ++pumped; });
  const pump::Millis start = pump::Now();
  auto got = AddsNet::NET_HTTPget(socket_, Here(), "", "", 3);
  // The pump holds a reference to the local counter. It is taken out before the first ASSERT,
  // since a failing ASSERT returns at once and would leave the pump pointing at a dead variable.
  pump::SetEventPump(nullptr);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, response);
  // The lower bound shows that the call waited its full 3 seconds and did not give up as soon as
  // the peer fell silent.
  EXPECT_GE(pump::Now() - start, 3000);
  EXPECT_GT(pumped, 10);
}

TEST_F(HttpGetTest, AnAnswerTheTimeOutCutsIsAFailedRequestWhereAWholeOneIsAsked) {
  // Answers are compared byte by byte and the accented letters arrive in Windows-1252, so the
  // expected text is passed through W first.
  const std::string cut = "Error: (110) " + W("La respuesta no terminó en el tiempo de espera");
  struct Case {
    std::string why, response, mode;
    int chunk, pauseMs;
    // True where no length, marker or close tells the end within the 3 seconds. It selects which
    // of the two sets of checks below applies.
    bool cutByTheTimeOut;
  } cases[] = {
      {"no length, kept open", "HTTP/1.0 200 OK\r\n\r\na.ini\r\nb.ini\r\n", "keep", 0, 0, true},
      {"nothing at all, kept open", "", "keep", 0, 0, true},
      {"the header block not ended", "HTTP/1.0 200 OK\r\nContent-Len", "keep", 0, 0, true},
      // A peer that never pauses long is cut at the deadline as well.
      {"still coming at the deadline", "HTTP/1.0 200 OK\r\n\r\n" + std::string(4000, 'n'), "keep", 1, 2,
       true},
      {"no length, ended by the close", "HTTP/1.0 200 OK\r\n\r\na.ini\r\nb.ini\r\n", "close", 0, 0, false},
      {"its length, kept open", "HTTP/1.0 200 OK\r\nContent-Length: 7\r\n\r\na.ini\r\n", "keep", 0, 0, false},
      {"its end marker, kept open", "HTTP/1.0 200 OK\r\n\r\n<html>R:OK</html>", "keep", 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // For the row that is still coming, 4019 bytes go out one at a time with 2 ms between them.
    // That is over 8 seconds of pauses against a time-out of 3.
    Serve(c.response, c.mode, c.chunk, c.pauseMs);
    // As the Part's client reads a kept-alive peer: what came by then.
    auto kept = AddsNet::NET_HTTPget(socket_, Here(), "", "", 3);
    ASSERT_TRUE(kept.has_value());
    if (c.cutByTheTimeOut) {
      EXPECT_LT(kept->size(), c.response.size() + 1);
      // The kept text must be a beginning of the answer, of whatever length. How much arrives by
      // the deadline depends on the machine, so no exact size is asked for.
      EXPECT_EQ(c.response.rfind(*kept, 0), 0u) << *kept;
    } else {
      EXPECT_EQ(*kept, c.response);
    }
    // The same peer is asked again, now with HTTPTimeOut::Fail. The arguments before it are
    // spelled out only to reach that last parameter.
    auto whole =
        AddsNet::NET_HTTPget(socket_, Here(), "", "", 3, std::nullopt, nullptr, false, HTTPTimeOut::Fail);
    ASSERT_TRUE(whole.has_value());
    if (c.response.empty()) {
      EXPECT_EQ(*whole, "");  // no answer at all, as without a connection
    } else if (c.cutByTheTimeOut) {
      EXPECT_EQ(whole->rfind(cut, 0), 0u) << *whole;
      // The error goes on with a count of the bytes that came. Only its closing words are checked,
      // because the count varies from run to run.
      EXPECT_NE(whole->find(" bytes)"), std::string::npos) << *whole;
    } else {
      EXPECT_EQ(*whole, c.response);
    }
    EXPECT_EQ(socket_.State(), SocketXCtl::kClosed);
  }
}

TEST_F(HttpGetTest, AnswerShorterThanItsAnnouncedLengthIsAFailedRequest) {
  // The counts in the messages are of the body alone: "abc" gives 3 of 103, and
  // "<html>R:OK</HTML>" gives 6 + 4 + 7 = 17. The error number tells the causes apart: 104 for a
  // close, 110 for the time-out, 71 for a marker before the announced length.
  struct Case {
    std::string why, response, mode;
    int timeOut;
    std::string error;
  } cases[] = {
      {"closed after 3 of 103", "HTTP/1.0 200 OK\r\nContent-Length: 103\r\n\r\nabc", "close", 30,
       "Error: (104) " + W("El servidor cerró la conexión antes del final de la respuesta") +
           " (llegaron 3 de 103 bytes)"},
      {"closed after none", "HTTP/1.0 200 OK\r\nContent-Length: 103\r\n\r\n", "close", 30,
       "Error: (104) " + W("El servidor cerró la conexión antes del final de la respuesta") +
           " (llegaron 0 de 103 bytes)"},
      {"cut in half", "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n" + std::string(100, 'x'), "early", 30,
       "Error: (104) "},
      {"silent at the time-out", "HTTP/1.0 200 OK\r\nContent-Length: 103\r\n\r\nabc", "keep", 3,
       "Error: (110) " + W("La respuesta no llegó entera en el tiempo de espera") +
           " (llegaron 3 de 103 bytes)"},
      {"marker early, kept open", "HTTP/1.0 200 OK\r\nContent-Length: 103\r\n\r\n<html>R:OK</HTML>", "keep",
       60,
       "Error: (71) " + W("La respuesta terminó antes de la longitud anunciada") +
           " (llegaron 17 de 103 bytes)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Serve(c.response, c.mode);
    const pump::Millis start = pump::Now();
    auto got = AddsNet::NET_HTTPget(socket_, Here(), "", "", c.timeOut);
    ASSERT_TRUE(got.has_value());
    // Only as much as the row states is compared. The "cut in half" row gives no more than the
    // number, so its count of bytes is not fixed here.
    EXPECT_EQ(got->substr(0, c.error.size()), c.error) << *got;
    EXPECT_EQ(socket_.State(), SocketXCtl::kClosed);
    // The marker ends the wait: the call is not held to its time-out.
    if (c.timeOut == 60) {
      // 60 is the time-out of the marker row alone, so the value doubles as the way to pick that
      // row out.
      EXPECT_LT(pump::Now() - start, 30000);
    }
  }
}

TEST_F(HttpGetTest, AnAnswerEndedInItsHeaderBlockOrWithTwoLengthsIsAFailedRequest) {
  const std::string ok = "HTTP/1.0 200 OK\r\n";
  // With the header block unfinished there is no body to count, so the message counts all that
  // came: the status line with its line break is 17 bytes.
  const std::string head = "Error: (104) " + W("La respuesta terminó antes del final de su cabecera");
  // The lengths are listed in the order they arrived, giving "5, 10" or "10, 5". Two header lines
  // and one line holding a list are reported alike.
  const std::string two = "Error: (71) " + W("La respuesta anuncia longitudes distintas (Content-Length: ");
  // An empty error means that the answer must come back whole. That holds for a length repeated
  // with the same value, and for a text with no status line, which is not judged by the HTTP
  // rules.
  struct Case {
    std::string why, response, mode, error;
  } cases[] = {
      {"closed after the status line", ok, "close", head + " (llegaron 17 bytes)"},
      {"closed inside the status line", "HTTP/1.0 20", "close", head},
      {"closed inside a header line", ok + "Content-Le", "close", head},
      {"closed after the length line", ok + "Content-Length: 4\r\n", "close", head},
      {"an end marker inside the header block", ok + "X-Nota: </HTML>\r\n", "keep", head},
      {"two lengths", ok + "Content-Length: 5\r\nContent-Length: 10\r\n\r\n0123456789", "close",
       two + "5, 10)"},
      {"two lengths, kept open", ok + "Content-Length: 10\r\nContent-Length: 5\r\n\r\n01234", "keep",
       two + "10, 5)"},
      {"a list of two lengths", ok + "Content-Length: 5, 10\r\n\r\n0123456789", "close", two + "5, 10)"},
      {"the same length twice", ok + "Content-Length: 4\r\nContent-Length: 4, 4\r\n\r\nR:OK", "keep", ""},
      {"no HTTP answer at all", "R:OK OSTREVO", "close", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Serve(c.response, c.mode);
    // Both modes must give the same result. KeepWhatCame is lenient about the time-out only, not
    // about a broken header block or lengths that disagree.
    for (HTTPTimeOut atTimeOut : {HTTPTimeOut::KeepWhatCame, HTTPTimeOut::Fail}) {
      auto got = AddsNet::NET_HTTPget(socket_, Here(), "", "", 30, std::nullopt, nullptr, false, atTimeOut);
      ASSERT_TRUE(got.has_value());
      if (c.error.empty())
        EXPECT_EQ(*got, c.response);
      else
        EXPECT_EQ(got->substr(0, c.error.size()), c.error) << *got;
      EXPECT_EQ(socket_.State(), SocketXCtl::kClosed);
    }
  }
}

TEST_F(HttpGetTest, NoConnectionGivesNoValueAndABadPortAnErrorText) {
  auto dead = AddsNet::NET_HTTPget(socket_, "127.0.0.1:" + std::to_string(DeadPort()) + "/x");
  // No value, unlike an error text, means that there was no connection. Callers have to test for
  // it before reading the string.
  EXPECT_FALSE(dead.has_value());
  EXPECT_EQ(socket_.State(), SocketXCtl::kClosed);

  auto bad = AddsNet::NET_HTTPget(socket_, "127.0.0.1", "/x", "ochenta");
  ASSERT_TRUE(bad.has_value());
  EXPECT_EQ(bad->rfind("Error: (", 0), 0u) << *bad;
}

// Keeps the captions in the order they were set, so a test can look at the last figure shown and
// at the clearing that follows it.
class RecordingLabel : public ProgressLabel {
 public:
  explicit RecordingLabel(std::string tag) : tag_(std::move(tag)) {}
  std::string Tag() const override { return tag_; }
  void SetCaption(const std::string& c) override { captions.push_back(c); }
  void Refresh() override { ++refreshes; }
  std::vector<std::string> captions;
  int refreshes = 0;

 private:
  std::string tag_;
};

TEST_F(HttpGetTest, ProgressLabelShowsReceivedAgainstAnnouncedAndIsClearedAtTheEnd) {
  const std::string body(400, 'x');
  const std::string response = "HTTP/1.0 200 OK\r\nContent-Length: 400\r\n\r\n" + body;
  Serve(response);
  RecordingLabel count("Bajando");
  AddsNet::NET_HTTPget(socket_, Here(), "", "", 30, std::nullopt, &count);
  // Guards the size() - 2 below, which would wrap round with fewer than two captions.
  ASSERT_GE(count.captions.size(), 2u);
  // The headers take 40 bytes and the body 400, so the last figure is "Bajando 440/400": all bytes
  // received against the announced body.
  EXPECT_EQ(count.captions[count.captions.size() - 2], "Bajando " + std::to_string(response.size()) + "/400");
  EXPECT_EQ(count.captions.back(), "");
  // One Refresh for each SetCaption, the final clearing included.
  EXPECT_EQ(count.refreshes, static_cast<int>(count.captions.size()));

  // With an empty tag the caption is the bare figure, with no blank before it: 440 * 100 / 400
  // gives "110%".
  RecordingLabel percent("");
  AddsNet::NET_HTTPget(socket_, Here(), "", "", 30, std::nullopt, &percent, true);
  ASSERT_GE(percent.captions.size(), 2u);
  // Status line and headers count as received, so the figure passes 100.
  EXPECT_EQ(percent.captions[percent.captions.size() - 2], std::to_string(response.size() * 100 / 400) + "%");
}

TEST_F(HttpGetTest, RealHttpServerFileWithMarkerInsideComesWhole) {
  const std::string page = "<html><body>a</HTML> b\r\n.END.\r\n c " + std::string(3000, 'z') + "</body>";
  std::filesystem::create_directory(Path("www"));
  WriteBytes(Path("www/p.html"), page);
  // Port 0 lets the system choose a free port, which is then read back from the peer.
  Peer server({"-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", Path("www")}, false);
  ASSERT_GT(server.port(), 0);
  auto got = AddsNet::NET_HTTPget(socket_, "http://127.0.0.1:" + std::to_string(server.port()) + "/p.html",
                                  "", "", 30);
  ASSERT_TRUE(got.has_value());
  // Must hold before the substr below, whose start is a difference of sizes. The page is compared
  // from the end because the server's own headers vary.
  ASSERT_GE(got->size(), page.size());
  EXPECT_EQ(got->rfind("HTTP/1.0 200", 0), 0u);
  EXPECT_EQ(got->substr(got->size() - page.size()), page);
}

}  // namespace
