#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "test_support/gui/wait.h"
#include "test_support/gui/window_manager.h"
#include "test_support/gui/xvfb_server.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/forms/form.h"
#include "ui_helpers/x11/x11_windows.h"
#include "x11_support.h"

namespace {

void Settle(int ms = 100) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// True once `pred` holds, trying for up to ten seconds.
// A window manager and a starting program answer in a moment, but a
// loaded machine can take seconds.
bool Eventually(const std::function<bool()>& pred) { return testing_support::WaitFor(pred); }

bool IsInside(x11::Window w, x11::Window ancestor) {
  for (x11::Window p = x11::Parent(w); p; p = x11::Parent(p))
    if (p == ancestor) return true;
  return false;
}

// Our form with a picture box over the whole of it, shown.
struct EmbedHost {
  EmbedHost(int width, int height) {
    form.resize(width, height);
    pic = new QWidget(&form);
    pic->setObjectName("picEmbed");
    pic->setGeometry(0, 0, width, height);
    form.show();
  }
  x11::Window ours() { return static_cast<x11::Window>(form.winId()); }
  QMainWindow form;
  QWidget* pic;
};

// True when a widget of the picture box (our container) lies exactly over
// the other window, as the X server places it.
bool PlaceHeld(QWidget* pic, x11::Window w) {
  const auto g = x11::Geometry(w);
  if (!g) return false;
  for (QWidget* c : pic->findChildren<QWidget*>())
    if (QRect(c->mapToGlobal(QPoint(0, 0)), c->size()) == QRect(g->x, g->y, g->width, g->height)) return true;
  return false;
}

// What the X server says of a window, for a failure to show.
std::string StateOf(x11::Window w, x11::Window ours) {
  std::string s = "parent " + std::to_string(x11::Parent(w)) + (IsInside(w, ours) ? " (inside ours)" : "") +
                  (x11::Managed(w) ? ", managed" : "") + (x11::Viewable(w) ? ", viewable" : ", not viewable");
  if (const auto g = x11::Geometry(w))
    s += ", at " + std::to_string(g->x) + "," + std::to_string(g->y) + " " + std::to_string(g->width) + "x" +
         std::to_string(g->height);
  return s;
}

}  // namespace

TEST(OtherWindows, FoundByCaptionOrClassInAnotherCase) {
  SKIP_WITHOUT_X();
  TestWindow prog({"Mirlento", "ClaseMirlento"});
  ASSERT_NE(prog.window(), 0u);
  EXPECT_TRUE(Eventually([] { return Adds::App_IsRunningForNT("MIRLENTO"); }));
  EXPECT_TRUE(Adds::App_IsRunningForNT("mirlento"));
  EXPECT_TRUE(Adds::App_IsRunningForNT("claseMIRLENTO"));  // no such title: the class
  EXPECT_FALSE(Adds::App_IsRunningForNT("ToCalvaro"));
  EXPECT_FALSE(Adds::App_IsRunningForNT(""));
  EXPECT_EQ(x11::FindByTitle("MIRLENTO"), prog.window());
}

// Toolkits give every program a client leader window titled like it, never
// shown, above its first window: a lookup by title finds the program's
// window, not that one.
TEST(OtherWindows, TheClientLeaderIsNotTheProgramsWindow) {
  SKIP_WITHOUT_X();
  TestWindow prog({"Mirlento", "ClaseMirlento", "--leader"});
  ASSERT_NE(prog.window(), 0u);
  EXPECT_EQ(x11::FindByTitle("Mirlento"), prog.window());
  for (x11::Window w : x11::TopLevels()) {
    if (x11::Title(w) == "Mirlento") {
      EXPECT_EQ(w, prog.window());
    }
  }
  EXPECT_TRUE(Adds::App_IsRunningForNT("Mirlento"));
}

TEST(OtherWindows, GeometryInTwipsAndMoves) {
  SKIP_WITHOUT_X();
  TestWindow prog({"Geometria"});
  ASSERT_NE(prog.window(), 0u);
  Adds adds;
  adds.AnotherApp_hWnd(prog.window());
  const double tx = ui::TwipsPerPixelX(), ty = ui::TwipsPerPixelY();
  EXPECT_TRUE(Eventually([&] { return adds.AnotherApp_Width() == std::lround(200 * tx); }));
  EXPECT_EQ(adds.AnotherApp_Height(), std::lround(100 * ty));
  EXPECT_EQ(adds.AnotherApp_Left(), std::lround(50 * tx));
  EXPECT_EQ(adds.AnotherApp_Top(), std::lround(60 * ty));
  EXPECT_EQ(adds.AnotherApp_Caption(), "Geometria");

  adds.AnotherApp_Width(static_cast<long>(300 * tx));
  EXPECT_TRUE(Eventually([&] { return x11::Geometry(prog.window())->width == 300; }));
  EXPECT_EQ(x11::Geometry(prog.window())->x, 50);
  EXPECT_EQ(x11::Geometry(prog.window())->height, 100);
  adds.AnotherApp_Move(120);
  EXPECT_TRUE(Eventually([&] { return x11::Geometry(prog.window())->x == 120; }));
  EXPECT_EQ(x11::Geometry(prog.window())->y, 60);
  EXPECT_EQ(x11::Geometry(prog.window())->width, 300);
  adds.AnotherApp_Move(10, 20, 150, 80);
  EXPECT_TRUE(Eventually([&] {
    auto g = x11::Geometry(prog.window());
    return g->x == 10 && g->y == 20 && g->width == 150 && g->height == 80;
  }));
  adds.AnotherApp_Caption("Nuevo titulo");
  EXPECT_TRUE(Eventually([&] { return adds.AnotherApp_Text() == "Nuevo titulo"; }));
  adds.AnotherApp_Visible(false);
  EXPECT_TRUE(Eventually([&] { return !x11::Viewable(prog.window()); }));
  adds.AnotherApp_Visible(true);
  EXPECT_TRUE(Eventually([&] { return x11::Viewable(prog.window()); }));

  // A handle of no window: zeros and empty texts.
  adds.AnotherApp_hWnd(0x7ffffff);
  EXPECT_EQ(adds.AnotherApp_Width(), 0);
  EXPECT_EQ(adds.AnotherApp_Caption(), "");
  EXPECT_FALSE(adds.AnotherApp_Close());
  adds.AnotherApp_hWnd(0);
  EXPECT_FALSE(adds.AnotherApp_Close());
}

// Under a window manager the window lies in the manager's frame: moved or
// sized, it lands where asked on the desktop, itself and not its frame.
TEST(OtherWindows, MovedUnderAWindowManagerItLandsWhereAsked) {
  SKIP_WITHOUT_X();
  testing_support::WindowManager wm;
  ASSERT_TRUE(wm.ready()) << "openbox did not start";
  TestWindow prog({"Geometria"});
  ASSERT_NE(prog.window(), 0u);
  const x11::Window w = prog.window();
  ASSERT_TRUE(Eventually([&] { return x11::Managed(w) && x11::Viewable(w); })) << StateOf(w, 0);
  Adds adds;
  adds.AnotherApp_hWnd(w);
  const auto at = [&](int x, int y, int width, int height) {
    return Eventually([&] {
      const auto g = x11::Geometry(w);
      return g && QRect(g->x, g->y, g->width, g->height) == QRect(x, y, width, height);
    });
  };
  const auto before = x11::Geometry(w);
  ASSERT_TRUE(before.has_value());
  adds.AnotherApp_Move(300);
  EXPECT_TRUE(at(300, before->y, 200, 100)) << StateOf(w, 0);
  adds.AnotherApp_Move(150, 120, 250, 90);
  EXPECT_TRUE(at(150, 120, 250, 90)) << StateOf(w, 0);
  adds.AnotherApp_Top(std::lround(200 * ui::TwipsPerPixelY()));
  EXPECT_TRUE(at(150, 200, 250, 90)) << StateOf(w, 0);
  adds.AnotherApp_Width(std::lround(180 * ui::TwipsPerPixelX()));
  EXPECT_TRUE(at(150, 200, 180, 90)) << StateOf(w, 0);
  EXPECT_NE(x11::Parent(w), x11::Root());  // still in the manager's frame
  EXPECT_TRUE(x11::Managed(w));
}

TEST(OtherWindows, MinimisedWindowIsRestoredWhateverValueIsWritten) {
  SKIP_WITHOUT_X();
  TestWindow prog({"Minimizada", "--iconic"});
  ASSERT_NE(prog.window(), 0u);
  Adds adds;
  adds.AnotherApp_hWnd(prog.window());
  EXPECT_TRUE(Eventually([&] { return adds.AnotherApp_WindowState() == 1; }));
  adds.AnotherApp_WindowState(2);
  EXPECT_TRUE(Eventually([&] { return x11::Viewable(prog.window()); }));
  EXPECT_EQ(adds.AnotherApp_WindowState(), 0);
}

TEST(OtherWindows, CloseRequestEndsTheProgram) {
  SKIP_WITHOUT_X();
  TestWindow prog({"Cerrar Me"});
  ASSERT_NE(prog.window(), 0u);
  Settle(50);
  std::string none = "0";
  EXPECT_FALSE(Adds::App_Close(none));
  std::string missing = "no hay tal";
  EXPECT_FALSE(Adds::App_Close(missing));
  EXPECT_EQ(missing, "NO HAY TAL");
  std::string name = "cerrar me";
  EXPECT_TRUE(Adds::App_Close(name));
  EXPECT_EQ(name, "CERRAR ME");
  EXPECT_TRUE(prog.WaitExit(3000));
  EXPECT_TRUE(Eventually([] { return !Adds::App_IsRunningForNT("Cerrar Me"); }));
  std::string byHandle = std::to_string(prog.window());
  EXPECT_FALSE(Adds::App_Close(byHandle));  // gone
}

TEST(OtherWindows, ForcedEndOfTheOwningProcess) {
  SKIP_WITHOUT_X();
  TestWindow prog({"Forzada"});
  ASSERT_NE(prog.window(), 0u);
  Settle(50);
  EXPECT_FALSE(Adds::App_Close2("No Existe"));
  EXPECT_TRUE(Adds::App_Close2("FORZADA"));
  EXPECT_TRUE(prog.WaitExit(3000));
}

TEST(OtherWindows, EmbeddedWindowBecomesAChildOfOursAndGoesBack) {
  SKIP_WITHOUT_X();
  TestWindow prog({"ToDunesca"});
  ASSERT_NE(prog.window(), 0u);
  EmbedHost form(600, 400);
  QWidget* pic = form.pic;
  // Qt's window container makes the other window a native child of our
  // top-level window, laid over the picture box.
  const x11::Window ours = form.ours();
  Settle(100);
  Adds adds;
  std::string name = "todunesca";
  EXPECT_TRUE(adds.App_EmbedOtherApp(name, pic));
  EXPECT_EQ(name, "TODUNESCA");
  EXPECT_EQ(adds.App_EmbeddedHwnd(), prog.window());
  EXPECT_TRUE(Eventually([&] { return IsInside(prog.window(), ours); }));
  // Still found by its caption, in any case, while embedded.
  EXPECT_TRUE(Adds::App_IsRunningForNT("ToDunesca") || x11::Title(prog.window()) == "ToDunesca");

  // No window of that name: the embedded one goes back to the desktop.
  std::string gone = "nada";
  EXPECT_TRUE(adds.App_EmbedOtherApp(gone, pic));
  EXPECT_EQ(adds.App_EmbeddedHwnd(), 0u);
  EXPECT_TRUE(Eventually([&] { return x11::Parent(prog.window()) == x11::Root(); }));
  Settle(100);
  EXPECT_TRUE(x11::Exists(prog.window()));  // given back alive
  EXPECT_FALSE(adds.App_EmbedOtherApp(gone, pic));

  // Into another window named by its caption.
  TestWindow host({"Anfitrion"});
  ASSERT_NE(host.window(), 0u);
  std::string self = std::to_string(prog.window());
  std::string other = "anfitrion";
  EXPECT_TRUE(adds.App_EmbedOtherApp(self, pic, other));
  EXPECT_EQ(other, std::to_string(host.window()));
  EXPECT_TRUE(Eventually([&] { return x11::Parent(prog.window()) == host.window(); }));
  EXPECT_TRUE(adds.App_EmbedOtherApp());
  EXPECT_TRUE(Eventually([&] { return x11::Parent(prog.window()) == x11::Root(); }));
}

// Under a window manager the other window sits in the manager's frame, at
// a place the manager chose.  Once embedded it stays inside our picture
// box, shown, over the place our container holds for it: at the position
// its program asked for, or else at the corner.  The manager, letting it
// go, neither puts it back on the desktop nor moves it.  So too for a window
// taken a moment after the manager framed it, before it marked it as its
// own (as a busy manager does), and for one its program hid after the
// manager had placed it (as a report program does while it starts).
TEST(OtherWindows, EmbeddedWindowStaysInPlaceUnderAWindowManager) {
  SKIP_WITHOUT_X();
  testing_support::WindowManager wm;
  ASSERT_TRUE(wm.ready()) << "openbox did not start";
  enum class Taken { Shown, FramedNotYetMarked, HiddenByItsProgram };
  struct Case {
    const char* what;
    std::vector<std::string> args;
    QPoint inPic;
    Taken taken;
  };
  const Case cases[] = {
      {"a position of its own", {"Mirlento", "Clase", "--placed"}, QPoint(50, 60), Taken::Shown},
      {"the manager's place", {"Mirlento"}, QPoint(0, 0), Taken::Shown},
      {"framed, not yet marked", {"Mirlento"}, QPoint(0, 0), Taken::FramedNotYetMarked},
      {"hidden by its program", {"Mirlento"}, QPoint(0, 0), Taken::HiddenByItsProgram},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWindow prog(c.args);
    ASSERT_NE(prog.window(), 0u);
    ASSERT_TRUE(Eventually([&] { return x11::Managed(prog.window()) && x11::Viewable(prog.window()); }))
        << StateOf(prog.window(), 0);
    if (c.taken == Taken::FramedNotYetMarked) {
      ASSERT_EQ(
          testing_support::RunTool({"xprop", "-id", std::to_string(prog.window()), "-remove", "WM_STATE"}),
          0);
      ASSERT_TRUE(Eventually([&] { return !x11::Managed(prog.window()); })) << StateOf(prog.window(), 0);
      ASSERT_NE(x11::Parent(prog.window()), x11::Root());  // still in the manager's frame
    } else if (c.taken == Taken::HiddenByItsProgram) {
      x11::SetMapped(prog.window(), false);
      ASSERT_TRUE(Eventually([&] {
        return !x11::Managed(prog.window()) && x11::Parent(prog.window()) == x11::Root();
      })) << StateOf(prog.window(), 0);
    }
    EmbedHost form(900, 700);
    QWidget* pic = form.pic;
    const x11::Window ours = form.ours();
    ASSERT_TRUE(Eventually([&] { return x11::Viewable(ours); }));
    Adds adds;
    // A hidden window is no longer listed by the manager: it is taken by
    // its handle, and its program shows it again once it is inside.
    const bool hidden = c.taken == Taken::HiddenByItsProgram;
    std::string name = hidden ? std::to_string(prog.window()) : "Mirlento";
    ASSERT_TRUE(adds.App_EmbedOtherApp(name, pic));
    if (hidden) x11::SetMapped(prog.window(), true);
    const auto inPlace = [&] {
      const auto g = x11::Geometry(prog.window());
      return g && IsInside(prog.window(), ours) && x11::Viewable(prog.window()) &&
             PlaceHeld(pic, prog.window()) &&
             QPoint(g->x, g->y) - pic->mapToGlobal(QPoint(0, 0)) == c.inPic &&
             QSize(g->width, g->height) == QSize(200, 100);
    };
    // A loaded machine takes a while to show it; once shown, the manager
    // is given a second to do whatever it does, and the place must hold.
    EXPECT_TRUE(Eventually(inPlace)) << StateOf(prog.window(), ours);
    Settle(1000);
    EXPECT_TRUE(inPlace()) << StateOf(prog.window(), ours) << "; the picture box at "
                           << pic->mapToGlobal(QPoint(0, 0)).x() << "," << pic->mapToGlobal(QPoint(0, 0)).y();

    // Given back, it is on the desktop again, shown, in the manager's
    // frame.
    EXPECT_TRUE(adds.App_EmbedOtherApp());
    EXPECT_TRUE(Eventually([&] {
      return !IsInside(prog.window(), ours) && x11::Managed(prog.window()) && x11::Viewable(prog.window());
    })) << StateOf(prog.window(), ours);

    // The server gives the next case's window the id of this one: the
    // manager lets go of this one, gone with its program, before that one
    // is made, or a busy manager would do to that one what it still had to
    // do to this one.
    const x11::Window given = prog.window();
    ::kill(prog.pid(), SIGKILL);
    ASSERT_TRUE(prog.WaitExit(10000));
    ASSERT_TRUE(Eventually([&] {
      const auto listed = x11::TopLevels();
      return !x11::Exists(given) && std::find(listed.begin(), listed.end(), given) == listed.end();
    })) << StateOf(given, ours);
  }
}

// When the embedded window's own program resizes it, our container
// follows, so that no part of it is cut off; when its program moves it (it
// knew it on the desktop), the window goes back over our container.
TEST(OtherWindows, TheContainerFollowsTheEmbeddedWindow) {
  SKIP_WITHOUT_X();
  const struct {
    const char* what;
    std::optional<QPoint> movedTo;
    std::optional<QSize> sizedTo;
  } cases[] = {
      {"resized by its program", std::nullopt, QSize(320, 180)},
      {"moved by its program", QPoint(0, 0), std::nullopt},
      {"moved and resized by its program", QPoint(5, 300), QSize(260, 90)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestWindow prog({"Crece"});
    ASSERT_NE(prog.window(), 0u);
    EmbedHost form(600, 400);
    QWidget* pic = form.pic;
    pic->setGeometry(40, 30, 560, 370);
    Settle(100);
    Adds adds;
    std::string name = "Crece";
    ASSERT_TRUE(adds.App_EmbedOtherApp(name, pic));
    const auto held = [&] { return PlaceHeld(pic, prog.window()); };
    ASSERT_TRUE(Eventually(held));
    const auto before = x11::Geometry(prog.window());
    ASSERT_TRUE(before.has_value());
    x11::MoveResize(prog.window(), c.movedTo ? std::optional(c.movedTo->x()) : std::nullopt,
                    c.movedTo ? std::optional(c.movedTo->y()) : std::nullopt,
                    c.sizedTo ? std::optional(c.sizedTo->width()) : std::nullopt,
                    c.sizedTo ? std::optional(c.sizedTo->height()) : std::nullopt);
    const QSize size = c.sizedTo.value_or(QSize(before->width, before->height));
    EXPECT_TRUE(Eventually([&] {
      const auto g = x11::Geometry(prog.window());
      return g && QPoint(g->x, g->y) == QPoint(before->x, before->y) && QSize(g->width, g->height) == size &&
             held();
    }));
    EXPECT_TRUE(adds.App_EmbedOtherApp());
  }
}

// A window that its program keeps hidden (as a report program does while
// it starts) stays hidden inside ours until its program shows it.
TEST(OtherWindows, AHiddenWindowStaysHiddenInsideOursUntilItsProgramShowsIt) {
  SKIP_WITHOUT_X();
  TestWindow prog({"Oculta"});
  ASSERT_NE(prog.window(), 0u);
  x11::SetMapped(prog.window(), false);
  ASSERT_TRUE(Eventually([&] { return !x11::Viewable(prog.window()); }));
  EmbedHost form(600, 400);
  QWidget* pic = form.pic;
  const x11::Window ours = form.ours();
  Settle(100);
  Adds adds;
  std::string handle = std::to_string(prog.window());
  ASSERT_TRUE(adds.App_EmbedOtherApp(handle, pic));
  Settle(300);
  EXPECT_TRUE(IsInside(prog.window(), ours));
  EXPECT_FALSE(x11::Viewable(prog.window()));
  x11::SetMapped(prog.window(), true);
  EXPECT_TRUE(Eventually([&] { return x11::Viewable(prog.window()) && PlaceHeld(pic, prog.window()); }));
  EXPECT_TRUE(adds.App_EmbedOtherApp());
}

// Given back while its program keeps it hidden, the window stays hidden
// on the desktop, taken by no window manager, until its program shows it.
TEST(OtherWindows, AWindowKeptHiddenIsGivenBackHidden) {
  SKIP_WITHOUT_X();
  // The manager's case first: it has ended, and with it whatever it still
  // had to do, before the next window takes the same id.
  for (const bool underManager : {true, false}) {
    SCOPED_TRACE(underManager ? "under a window manager" : "without a window manager");
    std::optional<testing_support::WindowManager> wm;
    if (underManager) {
      wm.emplace();
      ASSERT_TRUE(wm->ready()) << "openbox did not start";
    }
    TestWindow prog({"Oculta"});
    ASSERT_NE(prog.window(), 0u);
    const x11::Window w = prog.window();
    ASSERT_TRUE(Eventually([&] { return x11::Viewable(w) && x11::Managed(w) == underManager; }))
        << StateOf(w, 0);
    x11::SetMapped(w, false);
    ASSERT_TRUE(Eventually([&] {
      return !x11::Mapped(w) && !x11::Managed(w) && x11::Parent(w) == x11::Root();
    })) << StateOf(w, 0);
    EmbedHost form(600, 400);
    const x11::Window ours = form.ours();
    ASSERT_TRUE(Eventually([&] { return x11::Viewable(ours); }));
    Adds adds;
    std::string handle = std::to_string(w);
    ASSERT_TRUE(adds.App_EmbedOtherApp(handle, form.pic));
    ASSERT_TRUE(Eventually([&] { return IsInside(w, ours); })) << StateOf(w, ours);

    EXPECT_TRUE(adds.App_EmbedOtherApp());
    EXPECT_TRUE(Eventually([&] { return x11::Parent(w) == x11::Root(); })) << StateOf(w, ours);
    Settle(300);
    EXPECT_FALSE(x11::Mapped(w)) << StateOf(w, ours);
    EXPECT_FALSE(x11::Managed(w));
    x11::SetMapped(w, true);  // as its program shows it
    EXPECT_TRUE(Eventually([&] { return x11::Viewable(w) && x11::Managed(w) == underManager; }))
        << StateOf(w, ours);
    EXPECT_FALSE(IsInside(w, ours));
  }
}

TEST(OtherWindows, TaskListAndSingleCopyGuard) {
  SKIP_WITHOUT_X();
  TestWindow a({"Copia"});
  TestWindow b({"Copia"});
  ASSERT_NE(b.window(), 0u);
  Settle(50);
  QListWidget list;
  EXPECT_TRUE(Adds::App_ListTasks(&list));
  bool seen = false;
  for (int i = 0; i < list.count(); ++i)
    if (list.item(i)->text() == "Copia" && list.item(i)->data(Qt::UserRole).toLongLong() == a.window())
      seen = true;
  EXPECT_TRUE(seen);
  EXPECT_EQ(list.currentRow(), 0);

  Adds adds;
  int max = 0;
  EXPECT_TRUE(adds.App_CheckIfIsRunningAndActivateThis("Copia", max));
  EXPECT_EQ(max, 1);
  // The lower of the two in the stacking order (started first).
  EXPECT_EQ(adds.AnotherApp_hWnd(), a.window());
  int two = 2;
  EXPECT_FALSE(adds.App_CheckIfIsRunningAndActivateThis("Copia", two));
  EXPECT_FALSE(adds.App_CheckIfIsRunningAndActivateThis("copia"));  // exact case here
}

TEST(OtherWindows, ListingOfAWindowAndTheSpy) {
  SKIP_WITHOUT_X();
  TestWindow prog({"Listado"});
  ASSERT_NE(prog.window(), 0u);
  Settle(50);
  Adds adds;
  adds.AnotherApp_hWnd(77);
  EXPECT_FALSE(adds.AnotherApp_ListAllControls("no existe"));
  ASSERT_EQ(adds.AnotherApp_ListAllControlsResult.size(), 2u);
  EXPECT_EQ(adds.AnotherApp_ListAllControlsResult[0], "Hwnd\tCaption\tText");
  EXPECT_EQ(adds.AnotherApp_ListAllControlsResult[1], "0\t\t");
  EXPECT_EQ(adds.AnotherApp_hWnd(), 77u);  // set back
  EXPECT_TRUE(adds.AnotherApp_ListAllControls("LISTADO"));
  ASSERT_GE(adds.AnotherApp_ListAllControlsResult.size(), 3u);
  EXPECT_EQ(adds.AnotherApp_ListAllControlsResult[2], std::to_string(prog.window()) + "\tListado\tListado");
  auto first = adds.AnotherApp_FindInternalHwnd("Listado");
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(*first, std::to_string(x11::SiblingAbove(prog.window())));
  EXPECT_EQ(adds.AnotherApp_FindInternalHwnd("Listado", "Listado"), std::to_string(prog.window()));
  EXPECT_FALSE(adds.AnotherApp_FindInternalHwnd("Listado", "No hay").has_value());

  // The spy over the test window (no parent but the root).
  Adds::Mouse_X(200);
  Adds::Mouse_Y(140);  // inside the window, beside its child
  Settle(50);
  EXPECT_FALSE(adds.AnotherApp_WindowSPY());
  ASSERT_EQ(adds.AnotherApp_WindowSpyResult.size(), 10u);
  const auto& spy = adds.AnotherApp_WindowSpyResult;
  EXPECT_EQ(spy[1], "Window Handle: " + std::to_string(prog.window()));
  EXPECT_EQ(spy[0], "Window Class Name: PruebaClase");
  EXPECT_EQ(spy[2], "Window ID Number: N/A");
  EXPECT_EQ(spy[6], "Parent Window Text : N/A");
  EXPECT_EQ(spy[8], "Window Caption: Listado");
  EXPECT_NE(spy[3].find("x11_test_window"), std::string::npos);
  EXPECT_EQ(Adds::Mouse_WindowOver(200, 140), "Listado");
  EXPECT_EQ(Adds::Mouse_WindowOver(70, 80), "Aceptar");  // the child control
  // Unmoved: the list stays as it was.
  adds.AnotherApp_WindowSpyResult.push_back("marca");
  adds.AnotherApp_WindowSPY();
  EXPECT_EQ(adds.AnotherApp_WindowSpyResult.size(), 11u);
}

TEST(OurWindows, WindowManagersCloseIsRefusedOnceCloseIsRemoved) {
  SKIP_WITHOUT_X();
  QMainWindow w;
  w.setWindowTitle("Sin Cerrar");
  w.show();
  Settle(100);
  Adds::Form_RemoveMenu(&w, 6);
  Settle(100);
  ASSERT_TRUE(x11::PostClose(static_cast<x11::Window>(w.winId())));
  Settle(300);
  EXPECT_TRUE(w.isVisible());
  QMainWindow plain;
  plain.setWindowTitle("Con Cerrar");
  plain.show();
  Settle(100);
  ASSERT_TRUE(x11::PostClose(static_cast<x11::Window>(plain.winId())));
  EXPECT_TRUE(Eventually([&] { return !plain.isVisible(); }));
}
