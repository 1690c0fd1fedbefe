#pragma once
// Where a window opens: a secondary window centred over its owner's window,
// and every window wholly inside the work area of its screen, its frame
// included.  Placed by us rather than left to the platform, which without
// a window manager puts a window at the screen's corner and with one
// wherever its own policy says.
class QRect;
class QWidget;

namespace ui {

// Moves `window` (not yet shown, or shown) so that it opens centred over
// `owner`'s window.
void CentreOverOwner(QWidget* window, QWidget* owner);

// The work area of the screen that shows `window` (the primary screen
// before it is shown): the screen without the panels docked on it.
QRect WorkAreaOf(const QWidget* window);

// Keeps a top-level window wholly inside the work area, its frame
// included: one larger than the area is made smaller, then it is moved in.
// A window manager frames a window only once it is shown, so it is fitted
// again once its frame is drawn; a move by the user, and a maximise or a
// restore by the manager, are left alone.
void KeepInsideWorkArea(QWidget* window);

}  // namespace ui
