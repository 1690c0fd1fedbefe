/*
 * Posts forms with POST_SendMensaje to a scripted local peer and checks what was sent and how the
 * reply is judged. Serve sets the reply, the call returns a code, and the peer's record gives the
 * request byte for byte. The codes seen here are -1 for success, 0 for failure, time-out or no
 * connection, -5 for a delayed message and -2 for input refused before sending. Two results come
 * back beside the code: the filtered message in the caller's own variable and the raw reply in the
 * AddsNet object.
 */
#include <gtest/gtest.h>

#include "comms/network/adds_net.h"
#include "core/base/win1252.h"
#include "test_support/clocks.h"
#include "test_support/net_peer.h"
#include "test_support/temp_dir.h"

namespace {

class HttpPostTest : public TempDirTest {
 protected:
  // Returns void because ASSERT_GT needs it. A failure there leaves only this function, and the
  // test that called it goes on.
  void Serve(const std::string& response, const std::string& mode = "close") {
    WriteBytes(Path("response"), response);
    peer_ = std::make_unique<Peer>(std::vector<std::string>{"tcp", Path("record"), Path("response"), mode});
    ASSERT_GT(peer_->port(), 0);
  }
  std::string Request(int n) { return WaitForFile(Path("record") + "." + std::to_string(n)); }
  std::string Url(const std::string& path = "/cgi-bin/x.cgi") const {
    return "http://127.0.0.1:" + std::to_string(peer_->port()) + path;
  }

  FastClock clock_;
  SocketXCtl socket_;
  // An object is needed here, since the reply of the last call is kept in its
  // POST_SendMensaje_Response.
  AddsNet net_;
  std::unique_ptr<Peer> peer_;
};

TEST_F(HttpPostTest, SendsTheFormAndLeavesTheFilteredMessageInTheCallersVariable) {
  Serve("HTTP/1.0 200 OK\r\n\r\nrecibido");
  // Passed by reference and rewritten: accented letters lose their accents and the line break
  // becomes one blank, while & and % stay. The encoding for the form happens on the way out and
  // does not show in the variable.
  std::string message = W("Grúa en camino\r\nAñadir: 2 km & 5%");
  int r = net_.POST_SendMensaje(socket_, Url(), "cod", "A&B", "msg", message, "firma", W("Centralita Ñ"),
                                std::nullopt, "", "a1", "uno", "a2", "dos", "", "tres", "a4", "cuatro", "",
                                "", "", "", "", 30, "");
  EXPECT_EQ(r, -1);
  EXPECT_EQ(message, "Grua en camino Anadir: 2 km & 5%");
  // The message and the signature are encoded: blank to +, colon to %3A, & to %26, % to %25 and Ñ
  // to its Windows-1252 byte, %D1. The value "tres" is left out because its field name is empty.
  // Content-length counts this text only, not the line break sent after it.
  const std::string body =
      "cod=A&B&msg=Grua+en+camino+Anadir%3A+2+km+%26+5%25&firma=Centralita+%D1&a1=uno&a2=dos&a4=cuatro";
  const std::string port = std::to_string(peer_->port());
  EXPECT_EQ(Request(1),
            "POST /cgi-bin/x.cgi HTTP/1.0\r\n"
            "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/vnd.ms-excel, "
            "application/msword, */*\r\n"
            "Accept-Language: es-ar\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\n"
            "Accept-Encoding: gzip , deflate\r\n"
            "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n"
            "Connection: Keep-Alive\r\n"
            "Cache-Control: no-cache\r\n"
            "Host: 127.0.0.1\r\n"
            "Content-length: " +
                std::to_string(body.size()) + "\r\n\r\n" + body + "\r\n");
  EXPECT_EQ(net_.POST_SendMensaje_Response, "HTTP/1.0 200 OK\r\n\r\nrecibido");
  EXPECT_EQ(socket_.State(), SocketXCtl::kClosed);
}

TEST_F(HttpPostTest, RefererLineOnlyWhenGivenAndLineBreaksInHeadersAreRefused) {
  Serve("HTTP/1.0 200 OK\r\n\r\n");
  std::string m = "x";
  net_.POST_SendMensaje(socket_, Url("/p"), "c", "1", "m", m, "", "", std::nullopt, "", "", "", "", "", "",
                        "", "", "", "", "", "", "", "", 30, "http://origen/");
  // The body is "c=1&m=x", hence the length of 7.
  EXPECT_NE(Request(1).find("\r\nReferer: http://origen/\r\nContent-length: 7\r\n"), std::string::npos)
      << Request(1);
  EXPECT_EQ(net_.POST_SendMensaje(socket_, Url("/p"), "c", "1", "m", m, "", "", std::nullopt, "", "", "", "",
                                  "", "", "", "", "", "", "", "", "", "", 30, "http://o/\r\nX-Evil: 1"),
            -2);
  // A page with a line break stays on the request line.
  net_.POST_SendMensaje(socket_, Url("/p\r\nX-Evil: 1"), "c", "1", "m", m);
  // The refused call before this one must not have reached the peer, or this request would be
  // number 3 and not 2.
  EXPECT_EQ(Request(2).substr(0, Request(2).find("\r\n")), "POST /p%0D%0AX-Evil: 1 HTTP/1.0");
}

TEST_F(HttpPostTest, OutcomeComesFromTheStatusAndBodyOfTheReply) {
  // The success text is searched for in the body alone, with exact case, and counts only under
  // status 200. It wins over the failure text, so "FALLO ENVIADO" gives -1. Without a success text
  // the status decides, and with a blank one a failure text in the body still gives 0.
  struct Case {
    std::string reply;
    std::optional<std::string> ok;
    std::string fail, delayed;
    int result;
  } cases[] = {
      // The default success is the status 200, not "200" anywhere.
      {"HTTP/1.0 200 OK\r\n\r\nnada", std::nullopt, "", "", -1},
      {"HTTP/1.0 500 Error\r\nDate: Mon, 01 Jan 2001\r\nContent-Length: 1200\r\n\r\n200", std::nullopt, "",
       "", 0},
      {"HTTP/1.0 200 OK\r\n\r\nENVIADO", std::string("ENVIADO"), "FALLO", "DEMORA", -1},
      {"HTTP/1.0 200 OK\r\n\r\nFALLO", std::string("ENVIADO"), "FALLO", "DEMORA", 0},
      {"HTTP/1.0 200 OK\r\n\r\nDEMORA", std::string("ENVIADO"), "FALLO", "DEMORA", -5},
      {"HTTP/1.0 200 OK\r\n\r\nFALLO ENVIADO", std::string("ENVIADO"), "FALLO", "", -1},
      {"HTTP/1.0 200 OK\r\nX-Estado: ENVIADO\r\n\r\notra cosa", std::string("ENVIADO"), "", "", 0},
      {"HTTP/1.0 404 No\r\n\r\nENVIADO", std::string("ENVIADO"), "", "", 0},
      {"HTTP/1.0 200 OK\r\n\r\nenviado", std::string("ENVIADO"), "", "", 0},  // exact case
      // A blank success text: the end of the exchange is the success.
      {"HTTP/1.0 200 OK\r\n\r\nlo que sea", std::string(""), "", "", -1},
      {"HTTP/1.0 200 OK\r\n\r\nFALLO", std::string(" "), "FALLO", "", 0},
      {"HTTP/1.0 503 Ocupado\r\n\r\n", std::string(""), "", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    Serve(c.reply);
    std::string m = "hola";
    EXPECT_EQ(net_.POST_SendMensaje(socket_, Url(), "c", "1", "m", m, "", "", c.ok, c.fail, "", "", "", "",
                                    "", "", "", "", "", "", "", "", c.delayed, 20),
              c.result);
  }
}

TEST_F(HttpPostTest, TimeOutDeadPeerAndBadPort) {
  // The connection stays open and "LISTO" never comes, so only the 4 seconds can end the wait.
  // What had arrived is still kept as the response.
  Serve("HTTP/1.0 200 OK\r\n\r\nsin el texto", "keep");
  std::string m = "x";
  const pump::Millis start = pump::Now();
  EXPECT_EQ(net_.POST_SendMensaje(socket_, Url(), "c", "1", "m", m, "", "", std::string("LISTO"), "", "", "",
                                  "", "", "", "", "", "", "", "", "", "", "", 4),
            0);
  EXPECT_GE(pump::Now() - start, 4000);
  EXPECT_EQ(net_.POST_SendMensaje_Response, "HTTP/1.0 200 OK\r\n\r\nsin el texto");

  EXPECT_EQ(net_.POST_SendMensaje(socket_, "http://127.0.0.1:" + std::to_string(DeadPort()) + "/x", "c", "1",
                                  "m", m),
            0);
  // The reply of the previous call must not survive a call that got no connection.
  EXPECT_EQ(net_.POST_SendMensaje_Response, "");
  // A port that cannot be read is refused as input, unlike the dead port above, which was tried
  // and gave 0.
  EXPECT_EQ(net_.POST_SendMensaje(socket_, "http://127.0.0.1:ochenta/x", "c", "1", "m", m), -2);
  EXPECT_EQ(socket_.State(), SocketXCtl::kClosed);
}

}  // namespace
