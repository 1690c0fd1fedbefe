// The wheel over Mirlento's windows, turned through the X server (xdotool)
// on the control room's screens, without a window manager and under
// openbox: the main window, the field dialog and the folder dialog.  No
// drop-down list, date or number box changes while another control has the
// focus.
#include <gtest/gtest.h>

#include "apps/report_generators/mirlento/tests/x11/mirlento_on_x.h"
#include "test_support/gui/wheel_over_boxes.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/message_box.h"

namespace {

using testing_support::OnNextModal;
using testing_support::SweepCount;
using testing_support::SweepShown;

using MirlentoWheel = MirlentoSweepOnX;

TEST_P(MirlentoWheel, NoBoxOfAnyWindowChangesUnderTheWheelWithoutTheFocus) {
  // Two stored profiles, so that each profile list has a choice to lose.
  Adds::Shared().Var_VariableSet("Perfil 1", "Mensual", "Mirlento");
  Adds::Shared().Var_VariableSet("Perfil 2", "Semanal", "Mirlento");
  // The start asks whether to make the report of the first profile: not yet.
  ui::MessageScript no({ui::MsgResult::No});
  window_->Start("");
  SweepCount count;
  EXPECT_EQ(SweepShown(window_.get(), Managed(), count), "");
  EXPECT_GE(count.boxes, 2);  // the profile and the name scheme

  // The field dialog, as "Selección de campos" opens it.
  std::string inFields;
  SweepCount fields;
  EXPECT_TRUE(OnNextModal([&] { window_->cmdSeleccionCampos->click(); },
                          [&](QWidget* d) { inFields = SweepShown(d, Managed(), fields); }));
  EXPECT_EQ(inFields, "");
  EXPECT_GE(fields.boxes, 1);  // its profile list

  window_->ReportName = "Mensual.xls";
  std::string inDialog;
  SweepCount folders;
  EXPECT_TRUE(OnNextModal([&] { window_->cmdFichero->click(); },
                          [&](QWidget* f) { inDialog = SweepShown(f, Managed(), folders); }));
  EXPECT_EQ(inDialog, "");
  EXPECT_GE(folders.boxes, 1);
}

INSTANTIATE_TEST_SUITE_P(Desktop, MirlentoWheel, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
