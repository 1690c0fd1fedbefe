#pragma once
// The boxes of a program whose window another program shows inside its own
// (a report program inside Pellamar's company window).  The toolkit places
// a box over its owner window as it last knew it, at the top-left corner
// of the screen where the program put it before it was taken in, and a
// window manager gives a box whose owner it no longer looks after a place
// of its own; the user looks for it over the window that shows the
// program.
namespace ui {

// Installed once on the application (later calls, and calls before the
// application exists or off X11, do nothing).  Every dialog or message box
// whose owner window lies inside another program's window, as the X server
// has it, opens centred over that program's top-level window (its window
// manager's frame included), inside the screen's work area; a box opened
// just before its owner is taken in moves there once it is.
void CentreEmbeddedBoxes();

}  // namespace ui
