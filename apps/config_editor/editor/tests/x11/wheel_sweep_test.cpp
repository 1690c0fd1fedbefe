// The wheel over Tessardo's window and the folder dialog it opens, turned
// through the X server (xdotool) on the control room's screens, without a
// window manager and under openbox: no drop-down list, date or number box
// changes while another control has the focus, and a list that holds more
// than it shows still scrolls.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>

#include "apps/config_editor/editor/tests/x11/editor_on_x.h"
#include "test_support/gui/desktop.h"
#include "test_support/gui/wheel_over_boxes.h"

namespace {

using testing_support::OnNextModal;
using testing_support::SweepCount;
using testing_support::SweepShown;

using EditorWheel = TessardoOnX;

TEST_P(EditorWheel, NoBoxOfAnyWindowChangesUnderTheWheelWithoutTheFocus) {
  wnConfigurador& w = *window_;
  // A company chosen: its price choices can be used.
  w.Frame[6]->findChild<QListWidget*>("Empresas")->setCurrentRow(0);
  for (int i = 1; i <= 30; ++i) w.Colores->addItem(QString("Color %1").arg(i));
  SweepCount count;
  EXPECT_EQ(SweepShown(&w, GetParam(), count), "");
  EXPECT_GE(count.boxes, 2);  // the company's initial and final service types
  EXPECT_GE(count.lists, 1);  // the colours

  std::string inDialog;
  SweepCount dialog;
  EXPECT_TRUE(OnNextModal([&] { w.Directorios_Browse[0]->click(); },
                          [&](QWidget* d) { inDialog = SweepShown(d, GetParam(), dialog); }));
  EXPECT_EQ(inDialog, "");
  EXPECT_GE(dialog.boxes, 1);  // the folder dialog's "Look in"
}

INSTANTIATE_TEST_SUITE_P(Desktop, EditorWheel, ::testing::Values(false, true), testing_support::DesktopName);

}  // namespace
