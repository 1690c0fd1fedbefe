// Finding, closing, embedding and listing other programs' windows.
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <charconv>
#include <cmath>

#include "core/base/event_pump.h"
#include "core/base/process_table.h"
#include "core/base/text_tools.h"
#include "core/base/win1252.h"
#include "ui_helpers/controls/list_ops.h"
#include "ui_helpers/process/adds_process.h"
#include "ui_helpers/x11/x11_windows.h"

namespace {

// A text that reads as a number gives the handle it names.
bool AsHandle(const std::string& text, x11::Window& out) {
  const std::string t = tools::TrimBlanks(text);
  if (t.empty()) return false;
  double v = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v)) return false;
  const long long n = std::llround(v);
  out = n < 0 ? 0 : static_cast<x11::Window>(n);
  return true;
}

x11::Window ByTitleThenClass(const std::string& name) {
  x11::Window w = x11::FindByTitle(name);
  return w ? w : x11::FindByClass(name);
}

x11::Window ByClassThenTitle(const std::string& name) {
  x11::Window w = x11::FindByClass(name);
  return w ? w : x11::FindByTitle(name);
}

void Serve() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

// The window to embed: a handle as given, or a name, upper-cased in the
// caller's variable, as a class and then as a title.
x11::Window EmbedTarget(std::string& nameOrHandle) {
  x11::Window w = 0;
  if (AsHandle(nameOrHandle, w)) return w;
  nameOrHandle = win1252::Upper(nameOrHandle);
  w = ByClassThenTitle(nameOrHandle);
  Serve();
  return w;
}

bool SameUser(int pid) { return processes::OwnerOf(pid) == ::getuid(); }

}  // namespace

bool AddsProcess::App_IsRunningForNT(const std::string& NombreAplicacion) {
  return ByTitleThenClass(NombreAplicacion) != 0;
}

bool AddsProcess::App_Close2(const std::string& NombreAplicacion) {
  const x11::Window w = ByTitleThenClass(NombreAplicacion);
  if (!w) return false;
  const int pid = x11::OwnerPid(w);
  // Only a process of this user is ended.
  if (pid <= 0 || !SameUser(pid)) return false;
  return ::kill(pid, SIGKILL) == 0;
}

bool AddsProcess::App_Close(std::string& NombreAplicacion) {
  x11::Window w = 0;
  if (!AsHandle(NombreAplicacion, w)) {
    NombreAplicacion = win1252::Upper(NombreAplicacion);
    w = x11::FindByTitle(NombreAplicacion);
  }
  if (!w) return false;
  return x11::PostClose(w);
}

bool AddsProcess::App_ListTasks(QWidget* ListBox, bool OnlyVisibleTasks) {
  ui::ListOps list(ListBox);
  list.Clear();
  for (x11::Window w : x11::TopLevels()) {
    std::string title = x11::Title(w);
    if (title.size() > 1023) title.resize(1023);
    std::string trimmed = title;
    while (!trimmed.empty() && trimmed.front() == ' ') trimmed.erase(trimmed.begin());
    if (trimmed.empty() || (OnlyVisibleTasks && !x11::Viewable(w))) continue;
    const int at = list.Add(title);
    list.SetItemData(at, static_cast<long>(w));
  }
  if (list.Count() == 0) return false;
  list.SetIndex(0);
  return true;
}

bool AddsProcess::App_CheckIfIsRunningAndActivateThis(const std::string& AppTitle) {
  int max = 1;
  return App_CheckIfIsRunningAndActivateThis(AppTitle, max);
}

bool AddsProcess::App_CheckIfIsRunningAndActivateThis(const std::string& AppTitle,
                                                      int& MaxCantidadAppsAbiertas) {
  if (MaxCantidadAppsAbiertas == 0) MaxCantidadAppsAbiertas = 1;
  int count = 0;
  x11::Window last = 0;
  for (x11::Window w : x11::TopLevels()) {
    std::string title = x11::Title(w);
    if (title.size() > 254) title.resize(254);
    if (tools::TrimRightBlanksView(title).empty() || title != AppTitle) continue;
    ++count;
    last = w;
  }
  if (count <= MaxCantidadAppsAbiertas) return false;
  AnotherApp_hWnd(last);
  if (AnotherApp_WindowState() == 1) AnotherApp_WindowState(0);
  Serve();
  AnotherApp_OnTop(true);
  AnotherApp_OnTop(false);
  Serve();
  return true;
}

// ---- embedding -------------------------------------------------------------

void AddsProcess::ReleaseEmbedded() {
  const x11::Window w = embeddedHwnd_;
  const auto g = x11::Geometry(w);
  // Given back, a window its program shows stays shown on the desktop (in
  // a window manager's frame when one runs); one its program keeps hidden
  // stays hidden.
  const bool shown = x11::Mapped(w);
  if (embedContainer_) {
    // Qt, letting go of the window, hides it, tells a window manager so,
    // and puts it on the desktop where it lay inside ours, on its own
    // connection: the window is hidden first, so that no manager takes it
    // on the way only to drop it again, and it is placed and shown once
    // Qt is done with it.
    x11::SetMapped(w, false);
    x11::Sync();
    if (QWidget* form = embedContainer_->window()) form->unsetCursor();
    // Out of our window before the container goes, or the server would
    // destroy it with the container.
    if (QWindow* foreign = embedContainer_->property("ostrevoForeign").value<QWindow*>()) {
      foreign->setParent(nullptr);
      delete foreign;
    }
    embedContainer_->deleteLater();
    embedContainer_ = nullptr;
    x11::SyncAfterQt();
    x11::Reparent(w, x11::Root(), g ? g->x : 0, g ? g->y : 0);
    if (shown) x11::SetMapped(w, true);
  } else {
    x11::Reparent(w, x11::Root(), g ? g->x : 0, g ? g->y : 0);
  }
  x11::Sync();
  embeddedHwnd_ = 0;
}

bool AddsProcess::EmbedInto(WindowHandle window, QWidget* picEmbed, std::optional<WindowHandle> otherParent) {
  // A window embedded before stays where it is (its container is kept, as
  // destroying it would destroy the window inside).
  embeddedHwnd_ = window;
  // A window its program keeps hidden (not one a window manager hid) stays
  // hidden inside ours until its program shows it, as a report program's
  // window does while it starts.
  const bool hiddenByItsProgram = !x11::Mapped(window) && !x11::Managed(window);
  Serve();
  // A window manager holds the window in a frame of its own and, seeing it
  // taken from there, puts it back on the desktop or moves it as it lets
  // go: the manager is asked to give it up first, and it is taken once the
  // manager has let go.  Where the window lies on the desktop is the
  // manager's choice, not its program's, also for a window the manager
  // let go of when its program hid it, or has framed but not yet marked as
  // its own: it keeps the position its program asked for, or else takes
  // the corner.
  std::optional<x11::Rect> asked;
  if (x11::WindowManagerRuns()) asked = x11::RequestedPosition(window).value_or(x11::Rect{});
  if (asked && (x11::Managed(window) || x11::Parent(window) != x11::Root())) {
    x11::Withdraw(window);
    // A busy manager may take a while; taken before it has let go (and
    // put it back on the root), the window would be put back on the
    // desktop behind our back.
    for (int i = 0; i < 500 && (x11::Managed(window) || x11::Parent(window) != x11::Root()); ++i) {
      Serve();
      pump::Sleep(10);
    }
  }
  auto g = x11::Geometry(window);
  if (g && asked) g->x = asked->x, g->y = asked->y;
  if (otherParent) {
    const int x = g ? g->x : 0, y = g ? g->y : 0;
    x11::Reparent(window, *otherParent, x, y);
    x11::Sync();
    return true;
  }
  if (!picEmbed) return true;
  if (QWidget* form = picEmbed->window()) form->unsetCursor();
  QWindow* foreign = x11::Available() ? QWindow::fromWinId(static_cast<WId>(window)) : nullptr;
  if (!foreign) return true;  // no X server on our side: nothing to show
  // Out of the desktop's reach at once: a window its program shows from
  // here on shows inside ours, and no window manager takes it on the way.
  if (QWidget* form = picEmbed->window(); form->testAttribute(Qt::WA_WState_Created)) {
    const QPoint at = picEmbed->mapTo(form, g ? QPoint(g->x, g->y) : QPoint());
    x11::Reparent(window, static_cast<x11::Window>(form->winId()), at.x(), at.y());
  }
  QWidget* container = QWidget::createWindowContainer(foreign, picEmbed);
  container->setProperty("ostrevoForeign", QVariant::fromValue(foreign));
  // It keeps its size and its position, now inside our picture box.
  if (g) container->setGeometry(g->x, g->y, g->width, g->height);
  // Our container takes the size that the window's own program gives it
  // later, so that no part of it is cut off.  Only the size: the container
  // places the window at its own corner, and puts it back there when its
  // program, which knew it on the desktop, moves it.
  auto* follow = new QTimer(container);
  QObject::connect(follow, &QTimer::timeout, container, [container, window] {
    const auto now = x11::Geometry(window);
    if (!now) return;
    if (QSize(now->width, now->height) != container->size()) container->resize(now->width, now->height);
    const x11::Window parent = x11::Parent(window);
    const auto at = x11::Geometry(parent);
    if (!at || parent != static_cast<x11::Window>(container->window()->winId())) return;
    const QPoint want = container->mapTo(container->window(), QPoint(0, 0));
    if (QPoint(now->x - at->x, now->y - at->y) != want)
      x11::MoveResize(window, at->x + want.x(), at->y + want.y(), std::nullopt, std::nullopt);
  });
  follow->start(200);
  // The container shows what it holds: hidden again at once, on the same
  // connection, unless its program has shown it meanwhile.
  const bool keepHidden = hiddenByItsProgram && !x11::Mapped(window);
  container->show();
  if (keepHidden) foreign->hide();
  embedContainer_ = container;
  Serve();
  return true;
}

bool AddsProcess::App_EmbedOtherApp() {
  if (!embeddedHwnd_) return false;
  ReleaseEmbedded();
  return true;
}

bool AddsProcess::App_EmbedOtherApp(std::string& EmbedAppNameOrHwnd, QWidget* picEmbed) {
  const x11::Window w = EmbedTarget(EmbedAppNameOrHwnd);
  if (!w) return App_EmbedOtherApp();
  return EmbedInto(w, picEmbed, std::nullopt);
}

bool AddsProcess::App_EmbedOtherApp(std::string& EmbedAppNameOrHwnd, QWidget* picEmbed,
                                    std::string& OtroHwndDestinoOrHwnd) {
  if (OtroHwndDestinoOrHwnd.empty()) return App_EmbedOtherApp(EmbedAppNameOrHwnd, picEmbed);
  const x11::Window w = EmbedTarget(EmbedAppNameOrHwnd);
  if (!w) return App_EmbedOtherApp();
  x11::Window parent = 0;
  if (!AsHandle(OtroHwndDestinoOrHwnd, parent)) parent = ByClassThenTitle(OtroHwndDestinoOrHwnd);
  OtroHwndDestinoOrHwnd = std::to_string(parent);
  return EmbedInto(w, picEmbed, parent);
}
