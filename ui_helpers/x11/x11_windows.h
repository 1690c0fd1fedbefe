#pragma once
// Other programs' windows through X11 (xcb), on a connection of our own to
// $DISPLAY.  Without an X server every lookup finds nothing and every
// action does nothing.  Window texts are suite texts (Windows-1252).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace x11 {

using Window = std::uint32_t;

bool Available();
Window Root();

// The programs' top-level windows, top of the stacking order first: the
// window manager's client list when there is one, else the root's
// children (a frame stands for the client window inside it; a toolkit's
// client leader, never shown, is left out).
std::vector<Window> TopLevels();

std::string Title(Window w);                           // _NET_WM_NAME, else WM_NAME
std::string ClassName(Window w);                       // the class of WM_CLASS ("" when none)
bool ClassMatches(Window w, const std::string& name);  // instance or class, no case
void SetTitle(Window w, const std::string& title);

// First top-level window whose title (or class) equals the name without
// regard to case; 0 when none.
Window FindByTitle(const std::string& name);
Window FindByClass(const std::string& name);

bool Exists(Window w);
bool Viewable(Window w);
// Mapped by its program: shown, or hidden only because a window that holds
// it is.
bool Mapped(Window w);
// A window that no window manager looks after (a menu, a drop-down list, a
// tooltip): it never takes the keyboard focus.
bool OverrideRedirect(Window w);
Window Parent(Window w);
std::vector<Window> Children(Window w);  // bottom of the stacking order first
// The sibling just above the window in the stacking order; 0 when none.
Window SiblingAbove(Window w);

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};
// The window's rectangle in root coordinates.
std::optional<Rect> Geometry(Window w);
// Moves and sizes the window so that Geometry gives what was asked (the
// window itself, in root coordinates), through the window manager when
// the window lies in its frame.
void MoveResize(Window w, std::optional<int> x, std::optional<int> y, std::optional<int> width,
                std::optional<int> height);

// The part of the screen that the window manager leaves to the programs'
// windows (_NET_WORKAREA of the current desktop, panels left out); the
// whole root window when no window manager states one.
std::optional<Rect> WorkArea();

// The window this one is a box or dialog of (WM_TRANSIENT_FOR); 0 when
// none, as for a program's main window.
Window TransientFor(Window w);

// True while a window manager looks after the screen.
bool WindowManagerRuns();
// The window the window manager states as the active one
// (_NET_ACTIVE_WINDOW on the root); 0 when none, or without a window
// manager.
Window ActiveWindow();
// True while a window manager looks after the window (shown or iconic
// under it, ICCCM's WM_STATE).
bool Managed(Window w);
// The position the window's program asked for (WM_NORMAL_HINTS, a user's
// or the program's own position), in root coordinates; none when it left
// the place to the window manager.
std::optional<Rect> RequestedPosition(Window w);

// Takes the window back from the window manager (ICCCM's withdrawal: it is
// unmapped and the manager told), which then lets go of it.
void Withdraw(Window w);

bool IsMinimized(Window w);
bool IsMaximized(Window w);
void Restore(Window w);
void SetMapped(Window w, bool mapped);
void SetAbove(Window w, bool above);
void ShowDesktop(bool show);

// Posts the close request (WM_DELETE_WINDOW); false when the window does
// not exist.
bool PostClose(Window w);
// The local process that owns the window; 0 when unknown.
int OwnerPid(Window w);
bool Reparent(Window w, Window parent, int x, int y);

// The window that holds the keyboard focus: 0 for none, the root when the
// keys go to the window under the pointer.
Window InputFocus();
// Gives the keyboard focus to a shown window, whoever owns it; false when
// it is not shown.
bool Focus(Window w);
// True when `w` is `ancestor` or lies inside it.
bool Inside(Window w, Window ancestor);

// Pointer position on the root and the deepest window under a point.
bool Pointer(int& x, int& y);
Window WindowAt(int x, int y);

// Makes sure our requests reached the server.
void Sync();
// Makes sure the requests of Qt's own connection reached the server, then
// ours: what we ask next comes after whatever Qt asked of a window.
void SyncAfterQt();

}  // namespace x11
