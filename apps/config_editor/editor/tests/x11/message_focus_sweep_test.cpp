// Tessardo's boxes opened by the keys through the X server (xdotool), on
// the control room's screens, without a window manager and under openbox,
// on the Spanish keyboard: a new colour's name, asked by the list's
// "Agregar", and the question of its "Quitar", each button pressed by the
// space bar.  Each box is closed by Enter and by a click on its button;
// then the editor holds the keys again with the focus on the button that
// opened the box, and the next Alt key presses the editor's own button.
// Neither box changes the colours: the empty name adds none and the
// question's default keeps the colour.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <memory>
#include <string>
#include <vector>

#include "apps/config_editor/editor/tests/x11/editor_on_x.h"
#include "test_support/gui/box_focus_sweep.h"
#include "test_support/gui/screen_fit.h"

namespace {

using testing_support::BoxFromWindow;

using EditorBoxFocus = TessardoOnX;

TEST_P(EditorBoxFocus, TheListsBoxesGiveTheKeysBackToTheEditor) {
  wnConfigurador& w = *window_;
  if (w.Colores->count() == 0) w.Colores->addItem("Rojo");
  const int colours = w.Colores->count();
  QWidget* window = &w;
  const auto on = [window, &w](const char* button) {
    return [window, &w, button] {
      w.Colores->setCurrentRow(0);
      window->findChild<QPushButton*>(button)->setFocus();
      return window;
    };
  };
  const std::vector<BoxFromWindow> cases = {
      {"Tessardo Colores_Agregar", on("Colores_Agregar"), {"space"}, "alt+r"},
      {"Tessardo Colores_Quitar", on("Colores_Quitar"), {"space"}, "alt+g"},
  };
  EXPECT_EQ(testing_support::SweepBoxFocus(cases, GetParam()), "");
  EXPECT_EQ(w.Colores->count(), colours);
}

INSTANTIATE_TEST_SUITE_P(Desktop, EditorBoxFocus, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
