// The keyboard focus handed back when a window closes, on a real X server
// without a window manager and under openbox: a dialog, a question box and
// a window of their own, each closed by a key sent through the X server
// (xdotool), give the focus to the window that opened them, so that what
// is typed next lands there; a window closed without the focus leaves it
// where it is.  The pointer rests outside every window, so the keys go only
// where the focus is.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>
#include <string>

#include "test_support/gui/wait.h"
#include "test_support/gui/window_manager.h"
#include "test_support/gui/xvfb_server.h"
#include "ui_helpers/input_rules/focus_back.h"
#include "ui_helpers/x11/x11_windows.h"
#include "x11_support.h"

namespace {

using testing_support::RunTool;
using testing_support::WaitFor;

// A window with a text box that holds the focus inside it.
struct Form {
  explicit Form(QWidget* parent, Qt::WindowFlags flags, const QPoint& at) : window(parent, flags) {
    auto* l = new QVBoxLayout(&window);
    edit = new QLineEdit(&window);
    close = new QPushButton("&Cerrar", &window);
    l->addWidget(edit);
    l->addWidget(close);
    QObject::connect(close, &QPushButton::clicked, &window, &QWidget::close);
    window.resize(300, 120);
    window.move(at);
  }
  QWidget window;
  QLineEdit* edit;
  QPushButton* close;
};

bool HasTheKeys(QWidget* w) {
  return QApplication::activeWindow() == w &&
         x11::Inside(x11::InputFocus(), static_cast<x11::Window>(w->winId()));
}

class FocusBackX11 : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_X();
    if (::access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
    if (GetParam()) {
      wm_ = std::make_unique<testing_support::WindowManager>();
      ASSERT_TRUE(wm_->ready()) << "openbox did not start";
    }
    ui::UseFocusBackToOwner();
  }
  void TearDown() override { wm_.reset(); }

  static void Xdo(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    ASSERT_EQ(RunTool(std::move(args)), 0);
  }
  // The pointer to the bottom-right corner, over no window of ours (--sync
  // waits for a move, which does not come when it is there already).
  static void PointerAway() {
    const auto root = x11::Geometry(x11::Root()).value_or(x11::Rect{});
    int x = 0, y = 0;
    if (x11::Pointer(x, y) && x == root.width - 5 && y == root.height - 5) return;
    Xdo({"mousemove", "--sync", std::to_string(root.width - 5), std::to_string(root.height - 5)});
  }
  static void Shown(QWidget* w) {
    w->show();
    w->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return HasTheKeys(w); }))
        << "no keyboard for " << w->objectName().toStdString();
  }
  // The form holds the keys again, and what is typed lands in its box.
  static void TypedInto(Form& f) {
    EXPECT_TRUE(WaitFor([&] { return HasTheKeys(&f.window); }))
        << "X input focus on " << x11::InputFocus() << ", the form " << f.window.winId() << ", active "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString()
                                         : std::string("none"));
    Xdo({"type", "--delay", "20", "xyz"});
    EXPECT_TRUE(WaitFor([&] { return f.edit->text() == "xyz"; }, 5000))
        << "typed: \"" << f.edit->text().toStdString() << "\"";
  }
  // The form named `name` shown with the keys, on its text box.
  static void ShownTyping(Form& f, const char* name) {
    f.window.setObjectName(name);
    Shown(&f.window);
    f.edit->setFocus();
  }

  std::unique_ptr<testing_support::WindowManager> wm_;
};

TEST_P(FocusBackX11, AWindowClosedByItsKeyGivesTheKeysBackToTheWindowThatOpenedIt) {
  enum class Kind { Dialog, QuestionBox, OwnWindow };
  const struct {
    const char* name;
    Kind kind;
    const char* closingKey;
  } cases[] = {
      {"a dialog closed with Escape", Kind::Dialog, "Escape"},
      {"a question box answered with Enter", Kind::QuestionBox, "Return"},
      {"a window of its own closed by its button's mnemonic", Kind::OwnWindow, "alt+c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Form owner(nullptr, Qt::Window, QPoint(60, 60));
    ShownTyping(owner, "owner");

    // Owned by the owner's window, which goes last.
    QWidget* opened = nullptr;
    std::unique_ptr<Form> own;
    if (c.kind == Kind::Dialog) {
      auto* d = new QDialog(&owner.window);
      d->setLayout(new QVBoxLayout);
      d->layout()->addWidget(new QLineEdit(d));
      d->move(200, 200);
      opened = d;
      d->open();
    } else if (c.kind == Kind::QuestionBox) {
      auto* box = new QMessageBox(QMessageBox::Question, "Prueba", "¿Seguir?",
                                  QMessageBox::Yes | QMessageBox::No, &owner.window);
      box->setDefaultButton(QMessageBox::No);
      opened = box;
      box->open();
    } else {
      own = std::make_unique<Form>(&owner.window, Qt::Window, QPoint(240, 240));
      opened = &own->window;
      opened->show();
    }
    opened->setObjectName("opened");
    Shown(opened);
    PointerAway();
    Xdo({"key", c.closingKey});
    ASSERT_TRUE(WaitFor([&] { return !opened->isVisible(); })) << "not closed";
    Xdo({"type", "--delay", "20", "xyz"});
    EXPECT_TRUE(WaitFor([&] { return owner.edit->text() == "xyz"; }, 5000))
        << "typed: \"" << owner.edit->text().toStdString() << "\"";
  }
}

// A box opened from a tool window, from a dialog or from a window that is
// neither the box's owner: once answered by Enter or by a click on its
// button, the keys are back in the window the box came from, on the
// control that had them.  openbox hands them to a main window once the box
// is gone, never to a tool window, unless the program has them elsewhere
// first.
TEST_P(FocusBackX11, ABoxGivesTheKeysBackToTheWindowItCameFrom) {
  enum class From { ToolWindow, Dialog, ToolWindowOwnedBoxOfTheMain, ToolWindowBoxOwnedByNone };
  const struct {
    const char* name;
    From from;
  } openers[] = {
      {"a tool window", From::ToolWindow},
      {"a dialog of the main window", From::Dialog},
      {"a tool window, the box owned by the main window", From::ToolWindowOwnedBoxOfTheMain},
      {"a tool window, the box owned by no window", From::ToolWindowBoxOwnedByNone},
  };
  for (const auto& o : openers)
    for (const bool click : {false, true}) {
      SCOPED_TRACE(std::string(o.name) + (click ? ", a click on Aceptar" : ", Enter"));
      Form main(nullptr, Qt::Window, QPoint(40, 40));
      main.window.setObjectName("main");
      main.window.resize(500, 400);
      Shown(&main.window);
      main.edit->setFocus();
      const Qt::WindowFlags flags = o.from == From::Dialog ? Qt::Dialog : Qt::Tool;
      Form from(&main.window, flags, QPoint(300, 120));
      from.window.setObjectName("from");
      if (o.from == From::Dialog) from.window.setWindowModality(Qt::ApplicationModal);
      Shown(&from.window);
      from.edit->setFocus();
      ASSERT_TRUE(WaitFor([&] { return from.edit->hasFocus(); }));

      QMessageBox box(QMessageBox::Information, "Prueba", "No hay mas coincidencias", QMessageBox::Ok,
                      o.from == From::ToolWindowOwnedBoxOfTheMain ? &main.window
                      : o.from == From::ToolWindowBoxOwnedByNone  ? nullptr
                                                                  : &from.window);
      box.button(QMessageBox::Ok)->setText("Aceptar");
      box.setObjectName("box");
      bool answered = false;
      QTimer::singleShot(0, [&] {
        ASSERT_TRUE(WaitFor([&] { return HasTheKeys(&box); })) << "the box holds no keyboard";
        if (click) {
          const QPoint at =
              box.button(QMessageBox::Ok)->mapToGlobal(box.button(QMessageBox::Ok)->rect().center());
          Xdo({"mousemove", std::to_string(at.x()), std::to_string(at.y())});
          Xdo({"click", "1"});
        } else {
          PointerAway();
          Xdo({"key", "Return"});
        }
        answered = true;
      });
      box.exec();
      ASSERT_TRUE(answered);
      PointerAway();
      EXPECT_TRUE(WaitFor([&] { return HasTheKeys(&from.window); }, 3000))
          << "active "
          << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString()
                                           : std::string("none"));
      // Time for a window manager's late choice to show.
      WaitFor([] { return false; }, 300);
      EXPECT_TRUE(HasTheKeys(&from.window));
      EXPECT_EQ(QApplication::focusWidget(), from.edit);
      Xdo({"type", "--delay", "20", "xyz"});
      EXPECT_TRUE(WaitFor([&] { return from.edit->text() == "xyz"; }, 5000))
          << "typed: \"" << from.edit->text().toStdString() << "\"";
      EXPECT_EQ(main.edit->text(), "");
    }
}

// The window a box came from hidden while the box is up (its program hid
// it): the keys go to the box's owner, as they do for any window closed.
TEST_P(FocusBackX11, ABoxWhoseWindowHasGoneGivesTheKeysToItsOwner) {
  Form main(nullptr, Qt::Window, QPoint(40, 40));
  main.window.setObjectName("main");
  Shown(&main.window);
  main.edit->setFocus();
  Form tool(&main.window, Qt::Tool, QPoint(300, 120));
  Shown(&tool.window);
  QMessageBox box(QMessageBox::Information, "Prueba", "No hay mas coincidencias", QMessageBox::Ok,
                  &main.window);
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(WaitFor([&] { return HasTheKeys(&box); })) << "the box holds no keyboard";
    tool.window.hide();
    PointerAway();
    Xdo({"key", "Return"});
  });
  box.exec();
  EXPECT_TRUE(WaitFor([&] { return HasTheKeys(&main.window); }, 3000));
  Xdo({"type", "--delay", "20", "xyz"});
  EXPECT_TRUE(WaitFor([&] { return main.edit->text() == "xyz"; }, 5000))
      << "typed: \"" << main.edit->text().toStdString() << "\"";
}

// A window of ours shown inside another program's window, as a report
// program's window is inside Pellamar's company window: no window manager
// looks after it any longer, and once its box is answered by Enter the keys
// are back in it, not in the window that holds it.
TEST_P(FocusBackX11, ABoxOfAWindowInsideAnotherProgramsGivesTheKeysBackToIt) {
  TestWindow host({"Anfitrion"});
  ASSERT_NE(host.window(), 0u);
  ASSERT_TRUE(WaitFor([&] { return x11::Viewable(host.window()); }));
  Form inside(nullptr, Qt::Window, QPoint(0, 0));
  inside.window.setObjectName("inside");
  inside.window.resize(180, 90);
  inside.window.show();
  const auto ours = static_cast<x11::Window>(inside.window.winId());
  ASSERT_TRUE(WaitFor([&] { return x11::Viewable(ours) && (!GetParam() || x11::Managed(ours)); }));
  // Taken as a program's window is embedded: the window manager lets go of
  // it first.  Taken from its frame while the manager still holds it, a busy
  // manager would put it back on the desktop.
  x11::Withdraw(ours);
  ASSERT_TRUE(WaitFor([&] { return !x11::Managed(ours) && x11::Parent(ours) == x11::Root(); }, 10000))
      << "the window manager kept the window";
  ASSERT_TRUE(x11::Reparent(ours, host.window(), 0, 0));
  ASSERT_TRUE(WaitFor([&] { return x11::Parent(ours) == host.window() && !x11::Managed(ours); }));
  x11::SetMapped(ours, true);
  ASSERT_TRUE(WaitFor([&] { return x11::Viewable(ours); }));
  ASSERT_TRUE(x11::Focus(ours));
  ASSERT_TRUE(WaitFor([&] { return HasTheKeys(&inside.window); })) << "no keyboard inside";
  inside.edit->setFocus();

  QMessageBox box(QMessageBox::Information, "Prueba", "No hay reporte para copiar.", QMessageBox::Ok,
                  &inside.window);
  box.setObjectName("box");
  bool answered = false;
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(WaitFor([&] { return HasTheKeys(&box); })) << "the box holds no keyboard";
    PointerAway();
    Xdo({"key", "Return"});
    answered = true;
  });
  box.exec();
  ASSERT_TRUE(answered);
  EXPECT_TRUE(WaitFor([&] { return HasTheKeys(&inside.window); }, 3000))
      << "X input focus on " << x11::InputFocus() << ", ours " << ours << ", the host " << host.window();
  WaitFor([] { return false; }, 300);
  EXPECT_TRUE(HasTheKeys(&inside.window));
  Xdo({"type", "--delay", "20", "xyz"});
  EXPECT_TRUE(WaitFor([&] { return inside.edit->text() == "xyz"; }, 5000))
      << "typed: \"" << inside.edit->text().toStdString() << "\"";
}

// On a busy machine the X server may have handed a window the keys while
// the program has not yet read the events that say so.  A dialog or a
// window of its own closed then gives them back all the same: the keys
// are not left with nobody, and the program knows its owner as the active
// window again.
TEST_P(FocusBackX11, AWindowClosedBeforeTheProgramHeardItHadTheKeysGivesThemBack) {
  const struct {
    const char* name;
    Qt::WindowFlags flags;
    bool modal;
  } cases[] = {
      {"a modal dialog", Qt::Dialog, true},
      {"a dialog", Qt::Dialog, false},
      {"a window of its own", Qt::Window, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Form owner(nullptr, Qt::Window, QPoint(60, 60));
    ShownTyping(owner, "owner");
    PointerAway();
    Form opened(&owner.window, c.flags, QPoint(240, 200));
    if (c.modal) opened.window.setWindowModality(Qt::ApplicationModal);
    opened.window.show();
    // From here to the closing nothing of the program's is served: only
    // the X server is asked, on a connection of our own.
    const auto id = static_cast<x11::Window>(opened.window.winId());
    bool viewable = false;
    for (int i = 0; i < 1000 && !(viewable = x11::Viewable(id)); ++i) usleep(10000);
    ASSERT_TRUE(viewable) << "the window never came on the screen";
    ASSERT_TRUE(x11::Focus(id));
    opened.window.hide();
    TypedInto(owner);
  }
}

// A second box opened as soon as the first is answered, before the
// toolkit has heard that the window it came from has the keys again, and
// owned by no window: once answered, it gives them back to that window.
TEST_P(FocusBackX11, ABoxOpenedAsTheOneBeforeItClosesGivesTheKeysBackToTheWindowBothCameFrom) {
  Form main(nullptr, Qt::Window, QPoint(40, 40));
  ShownTyping(main, "main");
  QMessageBox first(QMessageBox::Information, "Prueba", "Primera", QMessageBox::Ok, &main.window);
  QMessageBox second(QMessageBox::Information, "Prueba", "Segunda", QMessageBox::Ok, nullptr);
  second.setObjectName("second");
  int answered = 0;
  for (QMessageBox* box : {&first, &second}) {
    QTimer::singleShot(0, box, [&, box] {
      ASSERT_TRUE(WaitFor([&] { return HasTheKeys(box); })) << "the box holds no keyboard";
      PointerAway();
      Xdo({"key", "Return"});
      ++answered;
    });
    box->exec();
  }
  ASSERT_EQ(answered, 2);
  TypedInto(main);
}

TEST_P(FocusBackX11, AWindowClosedWithoutTheFocusLeavesItWhereItIs) {
  Form owner(nullptr, Qt::Window, QPoint(60, 60));
  Shown(&owner.window);
  auto child = std::make_unique<Form>(&owner.window, Qt::Window, QPoint(240, 60));
  Shown(&child->window);
  Form other(nullptr, Qt::Window, QPoint(60, 300));
  Shown(&other.window);
  other.edit->setFocus();
  child->window.close();
  PointerAway();
  Xdo({"type", "--delay", "20", "xyz"});
  EXPECT_TRUE(WaitFor([&] { return other.edit->text() == "xyz"; }, 5000))
      << "typed: \"" << other.edit->text().toStdString() << "\"";
  EXPECT_EQ(owner.edit->text(), "");
}

INSTANTIATE_TEST_SUITE_P(Desktop, FocusBackX11, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "UnderOpenbox" : "WithoutWindowManager";
                         });

}  // namespace
