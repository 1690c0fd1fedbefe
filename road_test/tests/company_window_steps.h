#pragma once
// The operator's steps in Pellamar's company window with a real report
// program, as the focus tests take them through the X server (xdotool):
// a suite folder with the programs in its Cias folder, the main window on
// it, clicks on "»Plugins", on a program of the list, "&Iniciar" and
// "&Cerrar", and keys sent to wherever the keyboard focus is, never to a
// window named by the test.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "apps/reports_admin/wn_diskette_cia.h"
#include "apps/reports_admin/wn_principal_list.h"
#include "road_test/tests/road_steps.h"
#include "test_support/gui/desktop.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/x11/x11_windows.h"

namespace road {

inline x11::Window Id(const QWidget* w) { return static_cast<x11::Window>(w->winId()); }

// The pointer to a place of the screen (--sync waits for a move, which
// does not come when it is there already).
inline bool PointerTo(const QPoint& p) {
  int x = 0, y = 0;
  if (x11::Pointer(x, y) && QPoint(x, y) == p) return true;
  return Xdo({"mousemove", "--sync", std::to_string(p.x()), std::to_string(p.y())});
}

// A click in the middle of a widget, or of a part of it.
inline bool ClickOn(const QWidget* w, std::optional<QRect> part = std::nullopt) {
  return PointerTo(w->mapToGlobal(part.value_or(w->rect()).center())) && Xdo({"click", "1"});
}

// Keys typed as the user types them: they reach whatever window holds the
// keyboard focus.
inline bool Key(const std::string& keys) { return Xdo({"key", keys}); }

inline bool HasTheKeys(x11::Window w) { return w && x11::Inside(x11::InputFocus(), w); }

class CompanyWindowTest : public TempDirTest {
 protected:
  // The desktop (openbox when `managed`) and the scratch folder made the
  // suite folder of those programs (PrepareSuiteFolder).
  void PrepareSuite(bool managed, const std::vector<std::pair<std::string, std::string>>& programs) {
    managed_ = managed;
    if (XServerMissing()) GTEST_SKIP() << "Xvfb is not installed";
    desktop_ = std::make_unique<testing_support::Desktop>(managed);
    ASSERT_TRUE(desktop_->ready()) << "openbox did not start";
    if (::access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
    PrepareSuiteFolder(dir_, programs);
  }

  // The suite folder as PrepareSuite makes it, and the main window on it.
  void StartPellamar(bool managed, const std::vector<std::pair<std::string, std::string>>& programs) {
    PrepareSuite(managed, programs);
    if (IsSkipped() || HasFatalFailure()) return;
    main_ = std::make_unique<wnPrincipalList>();
    ASSERT_TRUE(main_->Start());
    ASSERT_TRUE(testing_support::WaitFor([&] { return testing_support::Settled(main_.get(), managed); }));
  }

  void TearDown() override {
    for (int pid : pids_)
      if (Alive(pid)) ::kill(pid, SIGKILL);
    main_.reset();
    desktop_.reset();
    ::unsetenv("OSTREVO_DRIVES");
    ospath::ReloadMaps();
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
      return dialog_ && testing_support::Settled(dialog_, managed_) && HasTheKeys(Id(dialog_));
    });
  }

  void ClickInTheList(Scenario& s, const std::string& name) {
    s.Do("clic en " + name, [this, name] {
      auto* list = dialog_->findChild<QListWidget*>("ListaCompanias");
      const auto items = list->findItems(QString::fromStdString(name), Qt::MatchExactly);
      if (!items.isEmpty()) ClickOn(list->viewport(), list->visualItemRect(items.front()));
    });
  }

  // "&Iniciar", then the program shown inside the company window.
  void StartInside(Scenario& s, const std::string& name) {
    s.Wait("Iniciar habilitado",
           [this] { return dialog_->findChild<QPushButton*>("cmdIniciar")->isEnabled(); });
    s.Do("clic en Iniciar", [this] { ClickOn(dialog_->findChild<QPushButton*>("cmdIniciar")); });
    s.Wait(name + " dentro de la ventana de compañías", [this, name] {
      if (dialog_->PicFormTag() != name) return false;
      program_ = FindBelow(Id(dialog_), name);
      pid_ = program_ ? x11::OwnerPid(program_) : 0;
      if (pid_ <= 0) return false;
      pids_.push_back(pid_);
      return true;
    });
  }

  // A box or dialog of the program shown on the screen, titled so (the
  // toolkit may add the program's name to a title of another text).
  x11::Window BoxOf(const std::string& title) const {
    for (x11::Window b : ShownWindowsOf(pid_))
      if (b != program_ && x11::Title(b).rfind(title, 0) == 0) return b;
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

  void ProgramHasTheKeysAgain(Scenario& s, const std::string& name) {
    s.Wait("la caja cerrada", [this] { return !x11::Viewable(box_); });
    s.Wait(name + " con el teclado", [this, name] {
      seen_ = "foco en " + std::to_string(x11::InputFocus()) + ", " + name + " " + std::to_string(program_);
      return HasTheKeys(program_);
    });
  }

  void CloseCompanyWindow(Scenario& s) {
    s.Do("clic en Cerrar", [this] { ClickOn(dialog_->findChild<QPushButton*>("cmdSalir")); });
    s.Wait("la ventana de compañías cerrada, sin el programa",
           [this] { return !main_->findChild<wnDisketteCia*>() && (pid_ == 0 || !Alive(pid_)); });
  }

  bool managed_ = false;
  std::unique_ptr<testing_support::Desktop> desktop_;
  std::unique_ptr<wnPrincipalList> main_;
  QPointer<wnDisketteCia> dialog_;
  // The program's main window and its process, and its box last waited for.
  x11::Window program_ = 0;
  int pid_ = 0;
  std::vector<int> pids_;
  x11::Window box_ = 0;
  std::string seen_;
};

}  // namespace road
