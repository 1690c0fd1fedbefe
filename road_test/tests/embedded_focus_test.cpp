// The keyboard focus and the boxes of a report program that Pellamar shows
// inside its company window, with the real Mirlento, on the control room's
// screen without a window manager and under openbox.  Everything the user
// does goes through the X server (xdotool): clicks on "»Plugins",
// "&Iniciar" and "&Cerrar", and keys sent to wherever the keyboard focus
// is, never to a window named by the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/base/win1252.h"
#include "road_test/tests/company_window_steps.h"
#include "test_support/gui/screen_fit.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/x11/x11_windows.h"

namespace {

namespace fs = std::filesystem;
using namespace road;
using testing_support::OuterWindow;

// A window of another process than ours: here, one of Mirlento's.
bool IsMirlentos(x11::Window w) { return x11::OwnerPid(w) > 0 && x11::OwnerPid(w) != ::getpid(); }

// Mirlento's main window while it is on the desktop's list of windows.
x11::Window MirlentoOnTheDesktop() {
  for (x11::Window w : x11::TopLevels())
    if (x11::Title(w) == "Mirlento" && !x11::TransientFor(w) && !x11::ClassName(w).empty() && IsMirlentos(w))
      return w;
  return 0;
}

class EmbeddedFocus : public CompanyWindowTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    StartPellamar(GetParam(), {{"Mirlento", MIRLENTO_PROGRAM}});
  }

  void ClickMirlentoInTheList(Scenario& s) { ClickInTheList(s, "Mirlento"); }
  void StartMirlento(Scenario& s) { StartInside(s, "Mirlento"); }
  void MirlentoHasTheKeysAgain(Scenario& s) { ProgramHasTheKeysAgain(s, "Mirlento"); }

  // The box lies centred over the company window, as the X server has both
  // (the window manager's frame and title bar give a few pixels).
  bool CentredOverCompanyWindow(x11::Window box) {
    const auto b = x11::Geometry(OuterWindow(box));
    const auto c = x11::Geometry(OuterWindow(Id(dialog_)));
    if (!b || !c) return false;
    const int dx = (b->x + b->width / 2) - (c->x + c->width / 2);
    const int dy = (b->y + b->height / 2) - (c->y + c->height / 2);
    return std::abs(dx) <= 30 && std::abs(dy) <= 30;
  }
};

// Mirlento's question takes the keys, Enter answers it and writes the
// report, and then the keys are Mirlento's: Alt+C opens its "Campos"
// dialog, where the company window's "&Cerrar" would have closed both.
// Its dialog and the question that closing it asks take the keys too.
TEST_P(EmbeddedFocus, TheProgramShownInsideAndEachOfItsBoxesHaveTheKeys) {
  ui::MessageScript pellamarBoxes;
  Scenario s;
  OpenCompanyWindow(s);
  ClickMirlentoInTheList(s);
  StartMirlento(s);
  BoxWithTheKeys(s, "la pregunta de Mirlento al iniciar", "Mirlento");
  s.Do("Enter", [] { Key("Return"); });
  s.Wait("el reporte grabado", [this] {
    for (const auto& e : fs::directory_iterator(dir_ / "Cias"))
      if (e.path().extension() == ".xls") return true;
    return false;
  });
  MirlentoHasTheKeysAgain(s);
  s.Do("Alt+C", [] { Key("alt+c"); });
  BoxWithTheKeys(s, "el diálogo Campos de Mirlento", win1252::FromUtf8("Selección de Campos"));
  s.Do("la ventana de compañías sigue abierta", [this] {
    EXPECT_TRUE(dialog_ && dialog_->isVisible());
    EXPECT_TRUE(Alive(pid_));
  });
  s.Do("Escape en Campos", [] { Key("Escape"); });
  BoxWithTheKeys(s, "la pregunta al cerrar Campos", "Mirlento");
  s.Do("Escape en la pregunta", [] { Key("Escape"); });
  MirlentoHasTheKeysAgain(s);
  CloseCompanyWindow(s);
  RunFromPlugins(s);
  EXPECT_TRUE(pellamarBoxes.shown().empty());
}

// Once the company window closes, the main window has the keys: Alt+S asks
// whether to leave, with the pointer away from every window.
TEST_P(EmbeddedFocus, TheMainWindowHasTheKeysAgainOnceTheCompanyWindowCloses) {
  ui::MessageScript answers({ui::MsgResult::No});
  Scenario s;
  OpenCompanyWindow(s);
  CloseCompanyWindow(s);
  RunFromPlugins(s);
  const auto root = x11::Geometry(x11::Root()).value_or(x11::Rect{});
  ASSERT_TRUE(PointerTo(QPoint(root.width - 3, root.height - 3)));
  ASSERT_EQ(x11::WindowAt(root.width - 3, root.height - 3), 0u) << "the pointer rests on a window";
  ASSERT_TRUE(Key("alt+s"));
  EXPECT_TRUE(testing_support::WaitFor([&] { return !answers.shown().empty(); }))
      << "foco en " << x11::InputFocus() << ", ventana principal " << Id(main_.get());
  ASSERT_EQ(answers.shown().size(), 1u);
  EXPECT_EQ(answers.shown()[0].text, W("¿Esta seguro de querer salir de esta aplicación?"));
}

// Twenty starts of Mirlento from one company window: its question opens
// centred over the company window every time, from the moment it shows.
// Under a window manager Pellamar is held up, as a loaded machine holds it
// up, whenever the manager has the program's window to give back.
TEST_P(EmbeddedFocus, TheProgramsQuestionOpensCentredOverTheCompanyWindowAtEveryStart) {
  constexpr int kStarts = 20;
  // A window by its program and its id (the X server gives the ids of an
  // ended program to the next one).
  using Seen = std::pair<int, x11::Window>;
  std::set<Seen> held, checked;
  std::vector<std::string> misplaced;
  auto checkBoxes = [&] {
    if (!dialog_) return;
    for (x11::Window w : x11::TopLevels()) {
      if (!IsMirlentos(w) || !x11::TransientFor(w) || !x11::Viewable(w)) continue;
      if (!checked.insert({x11::OwnerPid(w), w}).second) continue;
      if (!CentredOverCompanyWindow(w))
        misplaced.push_back("caja en " + Where(x11::Geometry(OuterWindow(w))) + ", ventana de compañías en " +
                            Where(x11::Geometry(OuterWindow(Id(dialog_)))));
    }
  };
  Scenario s;
  s.Watch([&] {
    checkBoxes();
    const x11::Window w = MirlentoOnTheDesktop();
    if (!desktop_->managed() || !w || OuterWindow(w) == w || !held.insert({x11::OwnerPid(w), w}).second)
      return;
    const size_t boxes = checked.size();
    for (int i = 0; i < 100 && checked.size() == boxes; ++i) {
      ::usleep(20000);
      checkBoxes();
    }
  });
  OpenCompanyWindow(s);
  ClickMirlentoInTheList(s);
  for (int start = 1; start <= kStarts; ++start) {
    const std::string n = " (" + std::to_string(start) + ")";
    StartMirlento(s);
    BoxWithTheKeys(s, "la pregunta de Mirlento" + n, "Mirlento");
    s.Do("Escape" + n, [] { Key("Escape"); });
    MirlentoHasTheKeysAgain(s);
    s.Do("clic en Salir de Mirlento" + n, [this] {
      // "&Salir" in its column of buttons, in the twips of its form.
      ClickAt(program_, 3210 + 60 + 795 / 2.0, 990 + 285 / 2.0, 4140, 1380);
    });
    s.Wait("Mirlento terminado" + n, [this] { return !Alive(pid_); });
  }
  CloseCompanyWindow(s);
  RunFromPlugins(s);
  EXPECT_EQ(checked.size(), static_cast<size_t>(kStarts));
  EXPECT_TRUE(misplaced.empty()) << misplaced.size() << " de " << kStarts << ": " << misplaced.front();
}

INSTANTIATE_TEST_SUITE_P(Desktops, EmbeddedFocus, ::testing::Bool(), testing_support::DesktopName);

}  // namespace
