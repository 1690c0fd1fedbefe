// The window with its update client and actions wired in, against the
// update client's stand-in server: the start-up fetches sources.cfg and
// runs the unattended update; the action button runs the selected action.
#include "apps/network_agent/agent/updates_link.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "apps/network_agent/agent/tests/agent_test_support.h"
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
