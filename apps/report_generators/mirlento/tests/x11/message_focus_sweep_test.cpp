// Mirlento's boxes opened by the keys through the X server (xdotool), on
// the control room's screens, without a window manager and under openbox,
// on the Spanish keyboard: the name of a new profile, asked over the field
// dialog by its "Agregar" pressed with the space bar.  Closed by Enter and
// by a click on its button, the box gives the keys back to the field
// dialog, not to the main window beneath, with the focus on "Agregar"; the
// empty name adds no profile.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QComboBox>
#include <QPushButton>
#include <string>
#include <vector>

#include "apps/report_generators/mirlento/tests/x11/mirlento_on_x.h"
#include "test_support/gui/box_focus_sweep.h"
#include "test_support/gui/next_modal.h"
#include "test_support/gui/screen_fit.h"

namespace {

using testing_support::BoxFromWindow;

using MirlentoBoxFocus = MirlentoSweepOnX;

TEST_P(MirlentoBoxFocus, TheProfileNameGivesTheKeysBackToTheFieldDialog) {
  ASSERT_NO_FATAL_FAILURE(Started());
  std::string failures = "the field dialog did not open\n";
  int profiles = -1;
  testing_support::OnNextModal(
      [&] { window_->cmdSeleccionCampos->click(); },
      [&](QWidget* d) {
        auto* add = d->findChild<QPushButton*>("cmdAgregar");
        if (!add) return;
        const auto onAdd = [d, add] {
          add->setFocus();
          return d;
        };
        failures = testing_support::SweepBoxFocus({{"Perfiles Agregar", onAdd, {"space"}, ""}}, Managed());
        if (auto* combo = d->findChild<QComboBox*>("ComboPerfil")) profiles = combo->count();
      });
  EXPECT_EQ(failures, "");
  EXPECT_EQ(profiles, 0);
}

INSTANTIATE_TEST_SUITE_P(Desktop, MirlentoBoxFocus, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
