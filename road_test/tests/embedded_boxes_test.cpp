// The boxes of the report programs shown inside Pellamar's company window,
// under Xvfb with and without a window manager, with the real programs:
// where the X server shows each box, and what "&Cerrar" of the company
// window does to a program that has one open.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "apps/reports_admin/wn_diskette_cia.h"
#include "apps/reports_admin/wn_principal_list.h"
#include "core/base/win1252.h"
#include "core/files/os_path.h"
#include "road_test/tests/road_steps.h"
#include "suite_data/suite_config.h"
#include "test_support/file_bytes.h"
#include "test_support/gui/window_manager.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/x11/x11_windows.h"

extern bool g_noXServer;

namespace {

namespace fs = std::filesystem;
using namespace road;

class EmbeddedBoxes : public TempDirTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    if (g_noXServer) GTEST_SKIP() << "Xvfb is not installed";
    if (::access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
    if (GetParam()) {
      wm_ = std::make_unique<testing_support::WindowManager>();
      ASSERT_TRUE(wm_->ready()) << "openbox did not start";
    }
    PrepareSuiteFolder(dir_, {{"Mirlento", MIRLENTO_PROGRAM}, {"ToCalvaro", TOCALVARO_PROGRAM}});
    main_ = std::make_unique<wnPrincipalList>();
    ASSERT_TRUE(main_->Start());
    main_->cmdBuscar_Click();
    ASSERT_TRUE(main_->WriteSummaryList());
    const std::string list = ReadBytes(Path("Cias/" + main_->TmpFileUnique));
    const std::vector<std::string> header = Fields(list.substr(0, list.find("\r\n")));
    ASSERT_GE(header.size(), 3u) << list;
    stamps_ = header[0] + "_" + header[1] + "-" + header[2];
    dialog_ = new wnDisketteCia(main_.get(), main_->TmpFileUnique);
    ASSERT_TRUE(dialog_->Load());
    dialog_->show();
  }

  void TearDown() override {
    // A program a failed step left running.
    if (pid_ > 0 && Alive(pid_)) ::kill(pid_, SIGKILL);
    delete dialog_.data();
    main_.reset();
    ::unsetenv("OSTREVO_DRIVES");
    ospath::ReloadMaps();
    TempDirTest::TearDown();
  }

  static std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    for (size_t from = 0;;) {
      const size_t tab = line.find('\t', from);
      out.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
      if (tab == std::string::npos) return out;
      from = tab + 1;
    }
  }

  // Starts the program from the company window (its wait runs on while the
  // steps go on) and waits for it inside PicForm.
  void StartInside(Scenario& s, const std::string& name) {
    s.Do("iniciar " + name, [this, name] {
      auto* list = dialog_->findChild<QListWidget*>("ListaCompanias");
      const auto items = list->findItems(QString::fromStdString(name), Qt::MatchExactly);
      if (!items.isEmpty()) list->setCurrentItem(items.front());
      QTimer::singleShot(0, dialog_, [this] {
        dialog_->cmdIniciar_Click();
        waitEnded_ = true;
      });
    });
    s.Wait(name + " dentro de la ventana de compañías", [this, name] {
      if (!dialog_ || dialog_->PicFormTag() != name) return false;
      window_ = FindBelow(static_cast<x11::Window>(dialog_->winId()), name);
      pid_ = window_ ? x11::OwnerPid(window_) : 0;
      return window_ && x11::Viewable(window_) && pid_ > 0;
    });
  }

  // A box or dialog of the program, titled so, shown on the screen (the
  // toolkit may add the program's name to a title of another text).
  x11::Window BoxOf(const std::string& title) const {
    for (x11::Window b : ShownWindowsOf(pid_))
      if (b != window_ && x11::Title(b).rfind(title, 0) == 0) return b;
    return 0;
  }

  // The box lies centred over the company window, as the X server has both
  // (the window manager's frame and title bar give a few pixels).
  bool CentredOverCompanyWindow(x11::Window box) {
    const auto b = x11::Geometry(box);
    const auto c = x11::Geometry(static_cast<x11::Window>(dialog_->winId()));
    seen_ = "caja " + Where(b) + ", ventana de compañías " + Where(c);
    if (!b || !c) return false;
    const int dx = (b->x + b->width / 2) - (c->x + c->width / 2);
    const int dy = (b->y + b->height / 2) - (c->y + c->height / 2);
    return std::abs(dx) <= 30 && std::abs(dy) <= 30;
  }

  // "&Cerrar" of the company window, then: the program has ended, none of
  // its windows is left, and the company window is closed.
  void CloseAndExpectTheProgramGone(Scenario& s) {
    s.Do("Cerrar de la ventana de compañías",
         [this] { dialog_->findChild<QPushButton*>("cmdSalir")->click(); });
    s.Wait("el programa terminado con su caja", [this] {
      seen_ = "pid " + std::to_string(pid_) + (Alive(pid_) ? " vivo" : " terminado") + ", " +
              std::to_string(ShownWindowsOf(pid_).size()) + " ventanas";
      return !Alive(pid_) && ShownWindowsOf(pid_).empty() && waitEnded_ && !dialog_->isVisible();
    });
  }

  void Run(Scenario& s) {
    s.OnFailure([this] {
      if (pid_ > 0) ::kill(pid_, SIGKILL);
      if (dialog_) QTimer::singleShot(0, dialog_.data(), &QDialog::reject);
    });
    s.Start();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!s.Done() && s.Failure().empty() && std::chrono::steady_clock::now() < until)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(s.Done()) << s.Failure() << "\n" << seen_;
  }

  std::unique_ptr<testing_support::WindowManager> wm_;
  std::unique_ptr<wnPrincipalList> main_;
  QPointer<wnDisketteCia> dialog_;
  ui::MessageScript pellamarBoxes_;
  std::string stamps_;
  x11::Window window_ = 0;
  int pid_ = 0;
  bool waitEnded_ = false;
  std::string seen_;
};

// Mirlento's report question at start and its "Campos" dialog open over the
// company window; the question that closing the dialog asks is still open
// when the company window closes, and Mirlento ends with it.
TEST_P(EmbeddedBoxes, MirlentosBoxesOpenOverTheCompanyWindowAndEndWithIt) {
  Scenario s;
  StartInside(s, "Mirlento");
  x11::Window box = 0;
  s.Wait("la pregunta de Mirlento al iniciar", [&] { return (box = BoxOf("Mirlento")) != 0; });
  s.Wait("la pregunta sobre la ventana de compañías", [&] { return CentredOverCompanyWindow(box); });
  s.Do("no generar el reporte", [&] { Keys(box, "Escape"); });
  s.Wait("la pregunta respondida", [&] {
    if (!BoxOf("Mirlento")) return true;
    Keys(box, "Escape");
    return false;
  });
  x11::Window campos = 0;
  s.Wait("el diálogo Campos", [&] {
    campos = BoxOf(win1252::FromUtf8("Selección de Campos"));
    if (!campos) Keys(window_, "alt+c");
    return campos != 0;
  });
  s.Wait("el diálogo sobre la ventana de compañías", [&] { return CentredOverCompanyWindow(campos); });
  s.Do("cerrar Campos", [&] { Keys(campos, "Escape"); });
  s.Wait("la pregunta al cerrar Campos", [&] { return (box = BoxOf("Mirlento")) != 0; });
  s.Wait("esa pregunta sobre la ventana de compañías", [&] { return CentredOverCompanyWindow(box); });
  CloseAndExpectTheProgramGone(s);
  Run(s);
  EXPECT_TRUE(pellamarBoxes_.shown().empty());
}

// ToCalvaro's replace question on "&Diskette", with Mirlento's report of
// the same list already on the diskette: it opens over the company window,
// a stray Enter keeps the report there, and the program ends with the
// company window.
TEST_P(EmbeddedBoxes, ToCalvarosReplaceQuestionOpensOverTheCompanyWindowAndEnterKeepsTheFile) {
  const fs::path onDiskette = dir_ / "A" / (stamps_ + ".xls");
  WriteBytes(onDiskette.string(), "el reporte de Mirlento");
  Scenario s;
  StartInside(s, "ToCalvaro");
  s.Wait("el reporte de ToCalvaro", [&] { return fs::exists(dir_ / "Cias" / (stamps_ + ".xls")); });
  x11::Window box = 0;
  const std::string title = "Confirmar reemplazo de archivo";
  s.Wait("la pregunta de reemplazo", [&] {
    box = BoxOf(title);
    if (!box) Keys(window_, "alt+d");
    return box != 0;
  });
  s.Wait("la pregunta sobre la ventana de compañías", [&] { return CentredOverCompanyWindow(box); });
  s.Do("Enter en la pregunta", [&] { Keys(box, "Return"); });
  s.Wait("la pregunta respondida", [&] { return !BoxOf(title); });
  CloseAndExpectTheProgramGone(s);
  Run(s);
  EXPECT_EQ(ReadBytes(onDiskette.string()), "el reporte de Mirlento");
  EXPECT_TRUE(pellamarBoxes_.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Desktops, EmbeddedBoxes, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Openbox" : "NoWindowManager"; });

}  // namespace
