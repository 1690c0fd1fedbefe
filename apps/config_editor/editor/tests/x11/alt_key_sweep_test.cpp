// Tessardo's Alt keys pressed through the X server (xdotool), without a
// window manager and under openbox: each key that the editor's window and
// the boxes it opens (a new entry's name, the question before a removal,
// the folder choice) show reaches that window's own control, and nothing
// of another window; a letter that no control of a window takes types
// nothing into its boxes, "Nombre de Cia.:" among them.
#include "test_support/gui/alt_key_sweep.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QLineEdit>
#include <functional>
#include <memory>
#include <string>

#include "apps/config_editor/editor/tests/x11/editor_on_x.h"
#include "test_support/gui/desktop.h"
#include "test_support/gui/wait.h"

namespace {

using testing_support::HoldsTheKeyboard;
using testing_support::SweepAltKeys;
using testing_support::WaitFor;

using EditorAltKeys = TessardoOnX;

TEST_P(EditorAltKeys, EachKeyOfEachWindowReachesItsOwnControl) {
  wnConfigurador& w = *window_;
  std::vector<std::string> keys;
  ASSERT_TRUE(WaitFor([&] { return HoldsTheKeyboard(&w); }));
  EXPECT_EQ(SweepAltKeys(&w, &keys), "");
  EXPECT_FALSE(keys.empty()) << "no Alt key found in the editor's window";

  // "Nombre de Cia.:" keeps the company's name under a letter that no
  // control takes.
  auto* name = w.findChild<QLineEdit*>("General_Nombre");
  ASSERT_NE(name, nullptr);
  ASSERT_FALSE(testing_support::UsedAltKeys(&w).count(Qt::Key_Z));
  name->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(WaitFor([&] { return name->hasFocus() && HoldsTheKeyboard(&w); }));
  const QString turia = QString::fromUtf8("Grúas del Turia");
  name->setText(turia);
  testing_support::ShiftPresses marks;
  ASSERT_TRUE(testing_support::PressKeys({"alt+z"}, marks));
  EXPECT_EQ(name->text().toStdString(), turia.toStdString());

  const struct {
    const char* what;
    std::function<void()> open;
  } boxes[] = {{"a new colour's name", [&] { w.Colores_Agregar_Click(); }},
               {"the question before a removal",
                [&] {
                  w.Colores->setCurrentRow(0);
                  w.Colores_Quitar_Click();
                }},
               {"the folder choice", [&] { w.Directorios_Browse[0]->click(); }}};
  for (const auto& b : boxes) EXPECT_EQ(testing_support::SweepNextModal(b.open), "") << b.what;
}

INSTANTIATE_TEST_SUITE_P(Desktop, EditorAltKeys, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
