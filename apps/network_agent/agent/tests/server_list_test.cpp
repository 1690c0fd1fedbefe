// sources.cfg from a loopback update server (through the window's update
// client) into section "DynIP", and the watched servers built from the
// section at start-up.
#include <QListWidget>
#include <QTimer>
#include <filesystem>

#include "apps/network_agent/agent/tests/agent_test_support.h"
#include "apps/network_agent/agent/updates_link.h"
#include "comms/network/adds_net.h"
#include "ui_helpers/base/ui_text.h"

namespace {

// Turns raw text into the inside of a JSON string, so that a body with line ends survives the
// server's JSON argument. Just CR, LF and the double quote are escaped: the two bytes CR LF become
// the four characters \r\n. Every other character passes through as it is, so a body must not
// contain a backslash.
std::string Json(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '"')
      out += "\\\"";
    else
      out += c;
  }
  return out;
}

class ServerListTest : public AgentWindowTest {
 protected:
  // A client PC started against an update server answering the get-file
  // request with `body` (its length header as `length`).
  // The last update is recent, so no update runs at start.
  void WriteClient(const std::string& more) {
    // The text in `more` follows the [Actualizacion] section directly, so it must begin with its
    // own section header; a bare key would land in [Actualizacion].
    WriteRole("cliente", "[Actualizacion]\r\nUltima vez=" + AddsDateTime::Var_DateToString(DateTime::Now()) +
                             "\r\n" + more);
  }
  // The order matters. The server starts first because port 0 lets the system pick a free port,
  // which the command line then needs; the update client is linked before Form_Load, since the
  // fetch happens inside it. `length` goes into the JSON without quotes, so it has to be a JSON
  // literal: true, false or a number.
  wnPrincipal& StartAgainst(const std::string& body, const std::string& length = "true") {
    peer_ = StartHttp(
        "127.0.0.1", 0,
        R"({"/ostrevo/updategetfile.cgi": {"body": ")" + Json(body) + R"(", "length": )" + length + "}}",
        "update.log");
    EXPECT_GT(peer_->port(), 0);
    wnPrincipal& w = NewWindow();
    w.CommandLine = "127.0.0.1:" + std::to_string(peer_->port());
    LinkUpdates(w);
    w.Form_Load();
    // Form_Load leaves the one-second scan timer running. It is stopped so that no scan changes
    // the list rows before a test has read them.
    w.TimerScan->stop();
    return w;
  }
  // Reads the fixture's current window, so after another NewWindow the rows are those of the later
  // one.
  std::vector<std::string> Rows() const {
    std::vector<std::string> out;
    for (int i = 0; i < window_->ListaDestinos->count(); ++i)
      out.push_back(ui::S(window_->ListaDestinos->item(i)->text()));
    return out;
  }
  // Held by the fixture so that the server outlives StartAgainst; the next StartAgainst replaces
  // it.
  std::unique_ptr<Peer> peer_;
};

// Follows one download from the request, through the merge into the ini, to the list in memory.
// The ini starts with server 4, which the download lacks, and a server 1 that the download
// overwrites.
TEST_F(ServerListTest, SourcesCfgIsAskedForAndCopiedIntoDynIP) {
  WriteClient(
      "[Registracion]\r\nEmpresa=Mi Empresa\r\n[DynIP]\r\nDynIP Server 4=Vieja/p4/127.0.0.4/V1/60\r\n"
      "DynIP Server 1=Se cambia/x/h/V1\r\n");
  // A local copy left from before, naming a server that the download does not have. Its "DynIP
  // Server 2" must not turn up in the ini, which shows that the downloaded text is what gets
  // copied.
  WriteBytes(Path("sources.cfg"), "DynIP Server 2=Local/no/h/V1\r\n");
  wnPrincipal& w = StartAgainst(
      "DynIP Server 1=Acme/prov01/127.0.0.1:8000/V1/300\r\n"
      "DynIP Server 3 = Sur / prov03 / 127.0.0.3 / V2\r\n"
      "DynIP Server 11=Once/p11/127.0.0.11/V1\r\n"
      "[PCs]=servidor\r\n"
      "DynIP Server 5=Rota/sin host\r\n");
  // Comparing the whole log also proves that start-up sent a single request. The company's space
  // travels as "+" and the dot of the file name as %2E.
  EXPECT_EQ(Lines(ReadBytes(Path("update.log"))),
            std::vector<std::string>{"/ostrevo/updategetfile.cgi?empresa=Mi+Empresa&group=config&pcname=" +
                                     AddsNet::URL_Encode(Machine()) + "&filename=sources%2Ecfg&version=0"});
  const std::string ini = Ini();
  EXPECT_NE(ini.find("DynIP Server 1=Acme/prov01/127.0.0.1:8000/V1/300\r\n"), std::string::npos) << ini;
  // Blanks around the first "=" are dropped, but those around the slashes belong to the value and
  // are stored. That is why the name below is "Sur " and the version " V2".
  EXPECT_NE(ini.find("DynIP Server 3=Sur / prov03 / 127.0.0.3 / V2\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("DynIP Server 11=Once/p11/127.0.0.11/V1\r\n"), std::string::npos) << ini;
  // A line whose key looks like a section header is not copied. [PCs] is the section that holds
  // each machine's role, so such a text must not get into the ini from a download.
  EXPECT_EQ(ini.find("[PCs]="), std::string::npos) << ini;
  EXPECT_EQ(ini.find("DynIP Server 2"), std::string::npos) << ini;
  // Withdrawn from sources.cfg: kept, and still watched.
  EXPECT_NE(ini.find("DynIP Server 4=Vieja/p4/127.0.0.4/V1/60\r\n"), std::string::npos) << ini;

  // Keys 1 to 10 in order; the malformed one and key 11 are not watched.
  ASSERT_EQ(w.DynIPList.size(), 3u);
  EXPECT_EQ(w.DynIPList[0].Name, "Acme");
  EXPECT_EQ(w.DynIPList[0].Port, "8000");
  EXPECT_EQ(w.DynIPList[0].IntervalSeconds, 300);
  EXPECT_EQ(w.DynIPList[1].Name, "Sur ");
  EXPECT_EQ(w.DynIPList[1].Version, " V2");
  // The host field gives no port, so a default applies. It is 9745 for the version " V2" with its
  // leading blank, whereas the entry with a plain "V2" at the end of
  // AFailedDownloadKeepsWhatEarlierStartsWrote gets 9751.
  EXPECT_EQ(w.DynIPList[1].Port, "9745");
  EXPECT_EQ(w.DynIPList[2].Name, "Vieja");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Acme\t...", "Sur \t...", "Vieja\t..."}));
}

// The merge replaces a known key in its place, ignoring letter case but taking the new spelling,
// and appends an unknown key at the end of the section. It takes complete CR LF lines up to the
// first blank one: in the second case server 1 becomes Nueva, while server 2, after the blank
// line, stays Sur.
TEST_F(ServerListTest, ACopiedKeyTakesItsNewValueAndNoKeyIsEverRemoved) {
  const std::string before =
      "[Registracion]\r\nEmpresa=E1\r\n"
      "[DynIP]\r\nDynIP Server 1=Acme/prov01/127.0.0.1/V1\r\nDynIP Server 2=Sur/prov02/127.0.0.2/V1\r\n"
      "Clave propia=se queda\r\nDynIP Server 12=Doce/p12/127.0.0.12/V1\r\n"
      "DynIP Server 3=Este/p3/127.0.0.3/V1\r\n"
      "[Ostrevo]\r\nDynIP Server 3=otra seccion\r\n";
  const std::string kept =
      "DynIP Server 1=Acme/prov01/127.0.0.1/V1\r\nDynIP Server 2=Sur/prov02/127.0.0.2/V1\r\n"
      "Clave propia=se queda\r\nDynIP Server 12=Doce/p12/127.0.0.12/V1\r\n"
      "DynIP Server 3=Este/p3/127.0.0.3/V1\r\n";
  struct Case {
    const char* why;
    std::string body;
    // Compared as exact text, so it fixes the order of the keys as well as their values.
    std::string section;  // section "DynIP" afterwards, without its header
    std::vector<std::string> rows;
  } cases[] = {
      {"servers 1 and 12 withdrawn, 2 changed in another letter case",
       "dynip server 2=Sur/prov02/127.0.0.2/V2\r\nDynIP Server 3=Este/p3/127.0.0.3/V1\r\n",
       "DynIP Server 1=Acme/prov01/127.0.0.1/V1\r\ndynip server 2=Sur/prov02/127.0.0.2/V2\r\n"
       "Clave propia=se queda\r\nDynIP Server 12=Doce/p12/127.0.0.12/V1\r\n"
       "DynIP Server 3=Este/p3/127.0.0.3/V1\r\n",
       {"Acme\t...", "Sur\t...", "Este\t..."}},
      {"a blank line after the first server",
       "DynIP Server 1=Nueva/n1/127.0.0.9/V1\r\n\r\nDynIP Server 2=Otra/n2/127.0.0.8/V1\r\n",
       "DynIP Server 1=Nueva/n1/127.0.0.9/V1\r\nDynIP Server 2=Sur/prov02/127.0.0.2/V1\r\n"
       "Clave propia=se queda\r\nDynIP Server 12=Doce/p12/127.0.0.12/V1\r\n"
       "DynIP Server 3=Este/p3/127.0.0.3/V1\r\n",
       {"Nueva\t...", "Sur\t...", "Este\t..."}},
      {"a last line without its CR LF",
       "DynIP Server 1=Nueva/n1/127.0.0.9/V1\r\nDynIP Server 3=Otra/n3/127.0.0.8/V1",
       "DynIP Server 1=Nueva/n1/127.0.0.9/V1\r\nDynIP Server 2=Sur/prov02/127.0.0.2/V1\r\n"
       "Clave propia=se queda\r\nDynIP Server 12=Doce/p12/127.0.0.12/V1\r\n"
       "DynIP Server 3=Este/p3/127.0.0.3/V1\r\n",
       {"Nueva\t...", "Sur\t...", "Este\t..."}},
      {"one key twice: the last wins",
       "DynIP Server 2=Primera/a/127.0.0.7/V1\r\nDynIP Server 2=Segunda/b/127.0.0.6/V1\r\n",
       "DynIP Server 1=Acme/prov01/127.0.0.1/V1\r\nDynIP Server 2=Segunda/b/127.0.0.6/V1\r\n"
       "Clave propia=se queda\r\nDynIP Server 12=Doce/p12/127.0.0.12/V1\r\n"
       "DynIP Server 3=Este/p3/127.0.0.3/V1\r\n",
       {"Acme\t...", "Segunda\t...", "Este\t..."}},
      {"a new server and other keys",
       "Version=7\r\nDynIP Server 5=Quinta/p5/127.0.0.5/V2\r\n",
       kept + "Version=7\r\nDynIP Server 5=Quinta/p5/127.0.0.5/V2\r\n",
       {"Acme\t...", "Sur\t...", "Este\t...", "Quinta\t..."}},
      {"lines ended by LF alone: nothing copied",
       "DynIP Server 3=Otra/n3/127.0.0.8/V1\n",
       kept,
       {"Acme\t...", "Sur\t...", "Este\t..."}},
      {"an empty file", "", kept, {"Acme\t...", "Sur\t...", "Este\t..."}},
  };
  // Each round rewrites the ini from `before`, so no case builds on the result of another.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    WriteClient(before);
    StartAgainst(c.body);
    const std::string ini = Ini();
    const size_t dynip = ini.find("[DynIP]\r\n");
    ASSERT_NE(dynip, std::string::npos) << ini;
    // Cuts from the [DynIP] header up to [Ostrevo], which must therefore come after it in
    // `before`. The key "DynIP Server 3" under [Ostrevo] is checked separately: the same name in
    // another section stays untouched.
    EXPECT_EQ(ini.substr(dynip, ini.find("[Ostrevo]") - dynip), "[DynIP]\r\n" + c.section);
    EXPECT_NE(ini.find("[Registracion]\r\nEmpresa=E1\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[Ostrevo]\r\nDynIP Server 3=otra seccion\r\n"), std::string::npos) << ini;
    // The rows follow the server number and not the position in the file, and server 12 has no row
    // because watching stops at 10.
    EXPECT_EQ(Rows(), c.rows);
  }
}

// In all three cases the section keeps Acme. The truncated answer announces 500 bytes and brings
// 29; the last case sends no length header at all.
TEST_F(ServerListTest, AFailedDownloadKeepsWhatEarlierStartsWrote) {
  struct Case {
    const char* what;
    std::string body;
    std::string length;
  } cases[] = {
      {"up to date", "R:OK", "true"},
      {"truncated", "DynIP Server 1=Nueva/n/h/V1\r\n", "500"},
      {"no length", "DynIP Server 1=Nueva/n/h/V1\r\n", "false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteClient("[DynIP]\r\nDynIP Server 1=Acme/prov01/127.0.0.1/V1\r\n");
    WriteBytes(Path("sources.cfg"), "DynIP Server 1=Local/l/h/V1\r\n");
    wnPrincipal& w = StartAgainst(c.body, c.length);
    // The old local copy is gone even though nothing replaced it, so its server "Local" cannot be
    // taken for a downloaded one.
    EXPECT_FALSE(std::filesystem::exists(Path("sources.cfg")));
    ASSERT_EQ(w.DynIPList.size(), 1u);
    EXPECT_EQ(w.DynIPList[0].Name, "Acme");
    std::filesystem::remove(Path("update.log"));
  }
  // Without an update client nothing is fetched.
  WriteClient("[DynIP]\r\nDynIP Server 2=Acme/prov01/127.0.0.1/V2/10\r\n");
  // LinkUpdates is not called for this window, so the list comes from the stored section alone.
  NewWindow().Form_Load();
  ASSERT_EQ(window_->DynIPList.size(), 1u);
  EXPECT_EQ(window_->DynIPList[0].Port, "9751");
  EXPECT_EQ(Rows(), std::vector<std::string>{"Acme\t..."});
}

// A wired UpdateIfIsPossible takes the place of the update client: it puts sources.cfg into the
// program folder and returns true, and start-up copies the file into the ini as usual. No server
// is needed.
TEST_F(ServerListTest, TheActionsOwnFetchIsUsedWhenWired) {
  WriteRole("cliente", "[Registracion]\r\nEmpresa=E1\r\n");
  wnPrincipal& w = NewWindow();
  std::vector<std::string> asked;
  w.actions().UpdateIfIsPossible = [&](const std::string& e, const std::string& pc, const std::string& g,
                                       const std::string& f, bool force) {
    // The machine's name is replaced by "pc" so that the expected text is the same on every
    // computer.
    asked.push_back(e + "|" + (pc == Machine() ? "pc" : pc) + "|" + g + "|" + f + "|" + (force ? "1" : "0"));
    WriteBytes(Path("sources.cfg"), "DynIP Server 1=Acme/prov01/127.0.0.1/V1\r\n");
    return true;
  };
  w.Form_Load();
  EXPECT_EQ(asked, std::vector<std::string>{"E1|pc|config|sources.cfg|1"});
  ASSERT_EQ(w.DynIPList.size(), 1u);
}

}  // namespace
