// The keyboard focus and the boxes of a report program that Pellamar shows
// inside its company window, with the real Mirlento, on the control room's
// screen without a window manager and under openbox.  Everything the user
// does goes through the X server (xdotool): clicks on "»Plugins",
// "&Iniciar" and "&Cerrar", and keys sent to wherever the keyboard focus
// is, never to a window named by the test.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "apps/reports_admin/wn_diskette_cia.h"
#include "apps/reports_admin/wn_principal_list.h"
#include "core/base/win1252.h"
#include "road_test/tests/road_steps.h"
#include "suite_data/suite_config.h"
#include "test_support/file_bytes.h"
#include "test_support/gui/desktop.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/x11/x11_windows.h"

namespace {

namespace fs = std::filesystem;
using namespace road;
using testing_support::OuterWindow;

x11::Window Id(const QWidget* w) { return static_cast<x11::Window>(w->winId()); }

// The pointer to a place of the screen (--sync waits for a move, which
// does not come when it is there already).
bool PointerTo(const QPoint& p) {
  int x = 0, y = 0;
  if (x11::Pointer(x, y) && QPoint(x, y) == p) return true;
  return Xdo({"mousemove", "--sync", std::to_string(p.x()), std::to_string(p.y())});
}

// A click in the middle of a widget, or of a part of it.
bool ClickOn(const QWidget* w, std::optional<QRect> part = std::nullopt) {
  return PointerTo(w->mapToGlobal(part.value_or(w->rect()).center())) && Xdo({"click", "1"});
}

// Keys typed as the user types them: they reach whatever window holds the
// keyboard focus.
bool Key(const std::string& keys) { return Xdo({"key", keys}); }

bool HasTheKeys(x11::Window w) { return w && x11::Inside(x11::InputFocus(), w); }

// A window of another process than ours: here, one of Mirlento's.
bool IsMirlentos(x11::Window w) { return x11::OwnerPid(w) > 0 && x11::OwnerPid(w) != ::getpid(); }

// Mirlento's main window while it is on the desktop's list of windows.
x11::Window MirlentoOnTheDesktop() {
  for (x11::Window w : x11::TopLevels())
    if (x11::Title(w) == "Mirlento" && !x11::TransientFor(w) && !x11::ClassName(w).empty() && IsMirlentos(w))
      return w;
  return 0;
}

class EmbeddedFocus : public TempDirTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    START_DESKTOP(desktop_);
    if (::access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
    fs::create_directories(dir_ / "Cias");
    WriteBytes(Path("Travesol.ini"), "[General]\r\nAcceso por usuarios=NO\r\n");
    WriteBytes(Path("registro.cfg"), kMirlentoProfile);
    fs::copy_file(MIRLENTO_PROGRAM, dir_ / "Cias" / "Mirlento");
    fs::permissions(dir_ / "Cias" / "Mirlento", fs::perms::owner_all);
    // registro.cfg lies in the current folder, which the program inherits.
    Chdir();
    ModOstrevo::SetProgramFolder(dir_.string());
    main_ = std::make_unique<wnPrincipalList>();
    ASSERT_TRUE(main_->Start());
    ASSERT_TRUE(testing_support::WaitFor([&] { return testing_support::Settled(main_.get(), GetParam()); }));
  }

  void TearDown() override {
    for (int pid : pids_)
      if (Alive(pid)) ::kill(pid, SIGKILL);
    main_.reset();
    desktop_.reset();
    TempDirTest::TearDown();
  }

  // "»Plugins" clicked, then the steps run inside the company window's
  // wait, until they are done or one is out of time.
  void RunFromPlugins(Scenario& s) {
    s.OnFailure([this] {
      for (int pid : pids_)
        if (Alive(pid)) ::kill(pid, SIGKILL);
      if (dialog_) dialog_->cmdSalir_Click();
    });
    s.Start();
    ASSERT_TRUE(ClickOn(main_->findChild<QPushButton*>("cmdDisketteCia")));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (!s.Done() && s.Failure().empty() && std::chrono::steady_clock::now() < until)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(s.Done()) << s.Failure() << "\n" << seen_;
  }

  // The company window, shown, in place and with the keys.
  void OpenCompanyWindow(Scenario& s) {
    s.Wait("la ventana de compañías", [this] {
      dialog_ = main_->findChild<wnDisketteCia*>();
      return dialog_ && testing_support::Settled(dialog_, GetParam()) && HasTheKeys(Id(dialog_));
    });
  }

  void ClickMirlentoInTheList(Scenario& s) {
    s.Do("clic en Mirlento", [this] {
      auto* list = dialog_->findChild<QListWidget*>("ListaCompanias");
      const auto items = list->findItems("Mirlento", Qt::MatchExactly);
      if (!items.isEmpty()) ClickOn(list->viewport(), list->visualItemRect(items.front()));
    });
  }

  // "&Iniciar", then Mirlento shown inside the company window.
  void StartMirlento(Scenario& s) {
    s.Wait("Iniciar habilitado",
           [this] { return dialog_->findChild<QPushButton*>("cmdIniciar")->isEnabled(); });
    s.Do("clic en Iniciar", [this] { ClickOn(dialog_->findChild<QPushButton*>("cmdIniciar")); });
    s.Wait("Mirlento dentro de la ventana de compañías", [this] {
      if (dialog_->PicFormTag() != "Mirlento") return false;
      mirlento_ = FindBelow(Id(dialog_), "Mirlento");
      pid_ = mirlento_ ? x11::OwnerPid(mirlento_) : 0;
      if (pid_ <= 0) return false;
      pids_.push_back(pid_);
      return true;
    });
  }

  // A box or dialog of Mirlento shown on the screen, titled so (the
  // toolkit may add the program's name to a title of another text).
  x11::Window BoxOf(const std::string& title) const {
    for (x11::Window b : ShownWindowsOf(pid_))
      if (b != mirlento_ && x11::Title(b).rfind(title, 0) == 0) return b;
    return 0;
  }

  // The box and the keys in it, as the user finds them before answering.
  void BoxWithTheKeys(Scenario& s, const std::string& what, const std::string& title) {
    s.Wait(what, [this, title] { return (box_ = BoxOf(title)) != 0; });
    s.Wait(what + " con el teclado", [this] {
      seen_ = "foco en " + std::to_string(x11::InputFocus()) + ", caja " + std::to_string(box_);
      return HasTheKeys(box_);
    });
  }

  void MirlentoHasTheKeysAgain(Scenario& s) {
    s.Wait("la caja cerrada", [this] { return !x11::Viewable(box_); });
    s.Wait("Mirlento con el teclado", [this] {
      seen_ = "foco en " + std::to_string(x11::InputFocus()) + ", Mirlento " + std::to_string(mirlento_);
      return HasTheKeys(mirlento_);
    });
  }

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

  void CloseCompanyWindow(Scenario& s) {
    s.Do("clic en Cerrar", [this] { ClickOn(dialog_->findChild<QPushButton*>("cmdSalir")); });
    s.Wait("la ventana de compañías cerrada, sin Mirlento",
           [this] { return !main_->findChild<wnDisketteCia*>() && (pid_ == 0 || !Alive(pid_)); });
  }

  std::unique_ptr<testing_support::Desktop> desktop_;
  std::unique_ptr<wnPrincipalList> main_;
  QPointer<wnDisketteCia> dialog_;
  x11::Window mirlento_ = 0;
  x11::Window box_ = 0;
  int pid_ = 0;
  std::vector<int> pids_;
  std::string seen_;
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
      ClickAt(mirlento_, 3210 + 60 + 795 / 2.0, 990 + 285 / 2.0, 4140, 1380);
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
