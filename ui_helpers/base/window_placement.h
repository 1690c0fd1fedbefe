#pragma once
// Where a secondary window opens: centred over its owner's window and
// wholly inside the work area of the owner's screen, its frame included.
// Placed by us rather than left to the platform, which without a window
// manager puts a window at the screen's corner and with one wherever its
// own policy says.
class QWidget;

namespace ui {

// Moves `window` (not yet shown, or shown) so that it opens centred over
// `owner`'s window.
void CentreOverOwner(QWidget* window, QWidget* owner);

}  // namespace ui
