// The agent's window on the control room's screens, without a window
// manager and under openbox: inside the work area, every control within
// reach, none covering another, every caption whole, and the whole reason
// of a failed update within reach.
#include <gtest/gtest.h>

#include <QLabel>

#include "apps/network_agent/agent/tests/agent_test_support.h"
#include "apps/network_agent/agent/updates_link.h"
#include "test_support/clocks.h"
#include "test_support/gui/desktop.h"
#include "test_support/gui/wait.h"
#include "test_support/gui/xvfb_server.h"
#include "ui_helpers/base/ui_text.h"

namespace {

class AgentScreenTest : public AgentWindowTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    AgentWindowTest::SetUp();
    START_DESKTOP(desktop_);
  }
  void TearDown() override {
    window_.reset();
    desktop_.reset();
    AgentWindowTest::TearDown();
  }
  std::unique_ptr<testing_support::Desktop> desktop_;
};

TEST_P(AgentScreenTest, TheWindowFitsTheScreen) {
  wnPrincipal& w = NewWindow();
  EXPECT_EQ(testing_support::MisfitsOnScreen(&w, GetParam()), "");
}

TEST_P(AgentScreenTest, AFailedUpdateShowsItsWholeReason) {
  FastClock fast;  // the requests' time-outs pass quickly
  // An update server that sends the first 33 bytes of an answer, then
  // nothing more.
  WriteBytes(Path("cut"), "HTTP/1.0 200 OK\r\nX-Espera: 12\r\n\r\n");
  Peer server({"tcp", Path("record"), Path("cut"), "keep"});
  ASSERT_GT(server.port(), 0);
  const std::string address = "127.0.0.1:" + std::to_string(server.port());
  // The unattended update is due: it shows no box, only the label.
  WriteRole("cliente");
  wnPrincipal& w = NewWindow();
  w.CommandLine = address;
  LinkUpdates(w);
  w.Form_Load();
  const QString whole = ui::Q(W("Actualización fallida: servidor de actualizaciones ") + address +
                              W(": Error: (110) La respuesta no terminó en el tiempo de espera (llegaron 33 "
                                "bytes)"));
  w.setWindowState(Qt::WindowNoState);
  EXPECT_EQ(testing_support::MisfitsOnScreen(&w, GetParam()), "");

  // What the label shows fits its lines, and the whole text is there: as
  // it stands, or, cut, in its tooltip.
  QLabel* label = w.LabelAvance;
  const QString shown = label->text();
  EXPECT_LE(label->heightForWidth(label->contentsRect().width()), label->contentsRect().height())
      << shown.toStdString();
  if (shown != whole) {
    EXPECT_TRUE(shown.endsWith("...")) << shown.toStdString();
    EXPECT_TRUE(whole.startsWith(shown.chopped(3))) << shown.toStdString();
    EXPECT_EQ(label->toolTip(), whole);
    // The pointer held over the label shows it.
    const QPoint at = label->mapToGlobal(label->rect().center());
    testing_support::RunTool({"xdotool", "mousemove", std::to_string(at.x()), std::to_string(at.y())});
    QString tip;
    testing_support::WaitFor(
        [&] {
          for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "qtooltip_label" && top->isVisible())
              tip = qobject_cast<QLabel*>(top) ? qobject_cast<QLabel*>(top)->text() : QString();
          return !tip.isEmpty();
        },
        5000);
    EXPECT_EQ(tip, whole);
  }
}

INSTANTIATE_TEST_SUITE_P(Desktop, AgentScreenTest, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
