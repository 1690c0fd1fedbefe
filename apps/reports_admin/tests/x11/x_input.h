#pragma once
// The operator's hands on Pellamar's main window in the X tests: keys,
// typing and clicks sent through the X server (xdotool), what the server
// shows of the screen, and the main window started on a suite folder of
// the test's own, on the desktop that the test's parameter names.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "apps/reports_admin/wn_principal_list.h"
#include "core/files/adds_filedb.h"
#include "suite_data/suite_config.h"
#include "test_support/gui/desktop.h"
#include "test_support/gui/screen_fit.h"
#include "test_support/gui/wait.h"
#include "test_support/gui/xvfb_server.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/x11/x11_windows.h"

namespace x_input {

using testing_support::RunTool;
using testing_support::WaitFor;

// Serves the window's events for a while: time for input that should have
// no effect to show one if it has.
inline void Serve(int ms) {
  WaitFor([] { return false; }, ms);
}

// A press of keys ("Return", "shift+Tab") or a text typed, as xdotool
// sends them.
struct Input {
  enum Kind { Key, Text } kind;
  std::string what;
};

inline void Send(const Input& in) {
  if (in.kind == Input::Key)
    ASSERT_EQ(RunTool({"xdotool", "key", in.what}), 0) << in.what;
  else
    ASSERT_EQ(RunTool({"xdotool", "type", "--delay", "40", in.what}), 0) << in.what;
}

inline void Key(const std::string& k) { Send({Input::Key, k}); }

inline void ClickAt(const QPoint& p) {
  // Without --sync, which waits for a move that does not come when the
  // pointer is there already.
  ASSERT_EQ(RunTool({"xdotool", "mousemove", std::to_string(p.x()), std::to_string(p.y()), "click", "1"}), 0);
}

inline QPoint ArrowOf(QComboBox* c) {
  QStyleOptionComboBox opt;
  opt.initFrom(c);
  opt.editable = c->isEditable();
  const QRect r = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, c);
  return c->mapToGlobal(r.center());
}

inline QPoint CentreOf(QWidget* w) { return w->mapToGlobal(w->rect().center()); }

// What the X server shows of a rectangle of the screen.
inline QImage OnScreen(const QRect& r) {
  x11::Sync();
  return QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
}

inline QRect ScreenRect(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// Where a widget lies on the screen, as "x,y wxh".
inline std::string GlobalRect(QWidget* w) {
  const QPoint p = w->mapToGlobal(QPoint(0, 0));
  return std::to_string(p.x()) + "," + std::to_string(p.y()) + " " + std::to_string(w->width()) + "x" +
         std::to_string(w->height());
}

// The main window on the screen, without user access, its dates on the
// 31st of January 2024; WriteSuite adds the folder's own files first.
class MainWindowOnX : public TempDirTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    START_DESKTOP(desktop_);
    if (::access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
    Chdir();
    ModOstrevo::SetProgramFolder(dir_.string());
    std::ofstream(Path("Travesol.ini"), std::ios::binary) << "[General]\r\nAcceso por usuarios=NO\r\n";
    WriteSuite();
    window_ = std::make_unique<wnPrincipalList>();
    ASSERT_TRUE(window_->Start());
    ASSERT_TRUE(WaitFor([&] { return testing_support::Settled(window_.get(), desktop_->managed()); }));
    for (const char* name : {"SeekFechaIni", "SeekFechaFin"})
      window_->findChild<QDateEdit*>(name)->setDate(QDate(2024, 1, 31));
  }
  void TearDown() override {
    // A list left open by a failed case closes with the window.
    if (QWidget* p = QApplication::activePopupWidget()) p->hide();
    window_.reset();
    desktop_.reset();
    TempDirTest::TearDown();
  }
  virtual void WriteSuite() = 0;

  // A table of the suite (Empresas.dbs, Choferes.dbs): the names, numbered
  // from `first`.
  void WriteNames(const std::string& file, const std::vector<std::string>& names, int first = 0) {
    FileDBTable table;
    for (size_t i = 0; i < names.size(); ++i) {
      table.Set(int(i), 0, std::to_string(first + int(i)));
      table.Set(int(i), 1, names[i]);
    }
    ASSERT_TRUE(AddsFileDB::FileDB_Grabar(Path(file), table));
  }

  // The window has the keyboard, as after the operator's first click.
  void Activate() {
    window_->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return window_->isActiveWindow(); }));
  }

  ui::MessageScript quiet_;
  std::unique_ptr<testing_support::Desktop> desktop_;
  std::unique_ptr<wnPrincipalList> window_;
};

}  // namespace x_input
