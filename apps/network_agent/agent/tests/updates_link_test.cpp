// The window with its update client and actions wired in, against the
// update client's stand-in server: the start-up fetches sources.cfg and
// runs the unattended update; the action button runs the selected action.
#include "apps/network_agent/agent/updates_link.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "apps/network_agent/agent/tests/agent_test_support.h"
#include "test_support/clocks.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/ui_text.h"

namespace {

class UpdatesLinkTest : public AgentWindowTest {
 protected:
  void SetUp() override {
    AgentWindowTest::SetUp();
    WriteBytes(Path("served-a"), "nueva a");
    WriteBytes(Path("served-sources"), "DynIP Server 1=127.0.0.1:1|2|Demo|7\r\n");
    WriteBytes(Path("server.json"),
               "{\"lists\":{\"Ostrevo\":\"a.ini\\r\\n\"},\"files\":{\"a.ini\":{\"path\":\"" +
                   Path("served-a") + "\"},\"sources.cfg\":{\"path\":\"" + Path("served-sources") +
                   "\"}},\"upload\":\"R:ERROR\",\"uploaded\":\"" + Path("uploaded.zip") + "\"}");
    server_ = std::make_unique<Peer>(
        std::vector<std::string>{
            std::string(OSTREVO_SOURCE_DIR) + "/apps/network_agent/updates/tests/fixtures/update_server.py",
            Path("server.json"), Path("requests.log")},
        false);
  }
  wnPrincipal& Wired() {
    wnPrincipal& w = NewWindow();
    w.CommandLine = "127.0.0.1:" + std::to_string(server_->port());
    LinkUpdates(w);
    return w;
  }
  std::unique_ptr<Peer> server_;
};

TEST_F(UpdatesLinkTest, StartUpFetchesTheServerListAndRunsTheDueUpdate) {
  WriteRole("servidor");
  wnPrincipal& w = Wired();
  ui::MessageScript boxes;
  w.Form_Load();
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(ReadBytes(Path("sources.cfg")), "DynIP Server 1=127.0.0.1:1|2|Demo|7\r\n");
  EXPECT_EQ(ReadBytes(Path("a.ini")), "nueva a");
  EXPECT_FALSE(w.actualizacion_automatica());
  EXPECT_NE(Ini().find("Ultima vez="), std::string::npos);
  EXPECT_TRUE(w.TimerScan->isActive());
  const auto r = Lines(ReadBytes(Path("requests.log")));
  ASSERT_EQ(r.size(), 3u);
  EXPECT_NE(r[0].find("&group=config&"), std::string::npos);
  EXPECT_NE(r[1].find("updatelistfiles.cgi"), std::string::npos);
  EXPECT_NE(r[2].find("&filename=a%2Eini&"), std::string::npos);
}

TEST_F(UpdatesLinkTest, StartUpAgainstAServerThatNeverAnswersSaysForWhomItWaitsThenTheFailure) {
  FastClock fast;  // the minute of the server-list request passes quickly
  WriteBytes(Path("silence"), "");
  Peer silent({"tcp", Path("silent"), Path("silence"), "keep"});  // accepts, never answers
  ASSERT_GT(silent.port(), 0);
  const std::string server = "127.0.0.1:" + std::to_string(silent.port());
  const std::string waiting = "Esperando al servidor de actualizaciones " + server + " (sources.cfg)...";
  const std::string failed = "Sin respuesta del servidor de actualizaciones " + server + ".";
  for (const bool updateDue : {false, true}) {
    SCOPED_TRACE(updateDue ? "the unattended update is due" : "no update due");
    WriteRole("cliente", updateDue ? ""
                                   : "[Actualizacion]\r\nUltima vez=" +
                                         AddsDateTime::Var_DateToString(DateTime::Now()) + "\r\n");
    wnPrincipal& w = NewWindow();
    w.CommandLine = server;
    LinkUpdates(w);
    // Every text the label shows while the start-up waits, with when it
    // first showed it.
    std::vector<std::pair<std::string, pump::Millis>> seen;
    const pump::Millis start = pump::Now();
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      const std::string text = ui::S(w.LabelAvance->text());
      if (!text.empty() && (seen.empty() || seen.back().first != text))
        seen.emplace_back(text, pump::Now() - start);
    });
    watch.start();
    ui::MessageScript boxes;
    w.Form_Load();
    watch.stop();
    const pump::Millis end = pump::Now() - start;

    EXPECT_TRUE(w.isVisible());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].first, waiting);
    // Shown from the first second of the request's minute on.
    EXPECT_GT(end - seen[0].second, 59000);
    std::vector<std::string> texts;
    for (const auto& [text, when] : seen) texts.push_back(text);
    if (texts.back() != ui::S(w.LabelAvance->text())) texts.push_back(ui::S(w.LabelAvance->text()));
    if (updateDue) {
      // The update's own wait follows at once: the list's failure may give
      // way to it before it is ever painted.
      std::erase(texts, failed);
      EXPECT_EQ(texts, (std::vector<std::string>{waiting,
                                                 W("Esperando la lista de ficheros del servidor de "
                                                   "actualizaciones ") +
                                                     server + "...",
                                                 W("Actualización fallida: sin respuesta del servidor de "
                                                   "actualizaciones ") +
                                                     server + "."}));
    } else {
      EXPECT_EQ(texts, (std::vector<std::string>{waiting, failed}));
    }
    EXPECT_TRUE(boxes.shown().empty());
    // The last text shows whole in the label's lines.
    QLabel* label = w.LabelAvance;
    EXPECT_LE(label->heightForWidth(label->contentsRect().width()), label->contentsRect().height())
        << ui::S(label->text());
  }
}

TEST_F(UpdatesLinkTest, ActionButtonRunsTheSelectedActionAndRestartsAClientsMonitor) {
  WriteRole("cliente",
            "[Actualizacion]\r\nUltima vez=" + AddsDateTime::Var_DateToString(DateTime::Now()) + "\r\n");
  wnPrincipal& w = Wired();
  w.Form_Load();
  ASSERT_TRUE(w.TimerScan->isActive());
  w.Accion_Combo->setCurrentIndex(2);  // the configuration backup
  ui::MessageScript boxes({ui::MsgResult::Ok});
  w.cmdAccion->click();
  // The archive went up; the server's answer has no "R:OK".
  EXPECT_EQ(ReadBytes(Path("uploaded.zip")).substr(0, 2), "PK");
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(ui::S(w.LabelAvance->text()), "Backup fallido.");
  // The monitor puts the tray icon back on every PC: it runs again.
  EXPECT_TRUE(w.TimerScan->isActive());
  EXPECT_TRUE(w.cmdAccion->isEnabled());
}

}  // namespace
