#pragma once
// Forms as the utility class sees them: a window's system menu, its
// position and size in twips, the screen's twips per pixel, and the
// per-user settings store.
#include <QSettings>
#include <memory>
#include <string>

class QAbstractItemView;
class QMenu;
class QWidget;

namespace ui {

// The window's system menu, created on first use with the standard items
// ("&Restaurar", "&Mover", "&Tamaño", "Mi&nimizar", "Ma&ximizar", a
// separator, "&Cerrar"); Alt+Space opens it.  X11 window managers draw
// their own title bar menu, so this one belongs to the window.  None for a
// window without a title bar or system-menu flag, or for a control.
QMenu* SystemMenu(QWidget* window);

// 1440 twips an inch, through the primary screen's dots per inch.
double TwipsPerPixelX();
double TwipsPerPixelY();

// A form's Left, Top, Width and Height in twips: the outer frame of a
// window, the geometry inside the parent of a control.
double FormLeft(QWidget* w);
double FormTop(QWidget* w);
double FormWidth(QWidget* w);
double FormHeight(QWidget* w);
void SetFormLeft(QWidget* w, double twips);
void SetFormTop(QWidget* w, double twips);
void SetFormWidth(QWidget* w, double twips);
void SetFormHeight(QWidget* w, double twips);

// The window's border style: 0 none, 1 fixed single, 2 sizable, 3 fixed
// dialog, 4 fixed tool window, 5 sizable tool window.  A dynamic property
// "BorderStyle" (int) wins; otherwise it follows the window's flags and
// whether its size is fixed.  -1 for a widget that is no window.
int BorderStyle(QWidget* w);

// The per-user settings store of an application (Windows-1252 name).
std::unique_ptr<QSettings> UserSettings(const std::string& application);

// The program's executable name without extension, its revision (the last
// number of the application version, 0 when none) and its title.
std::string ExecutableName();
int ProgramRevision();
std::string ProgramTitle();

// Numbers as the forms' measures are stored: a single-precision value in
// the user's locale; parsing gives no value for a text that is no number.
std::string FormatSingle(double v);
bool ParseNumber(const std::string& text, double& out);

// The programs' forms are laid out in twips for an 8-point sans-serif of
// narrow metrics; the desktop's default font is wider and larger and cuts
// their captions.  Makes an 8-point font of those metrics (Liberation Sans,
// else Arial, else the desktop's sans-serif) the application's font, and
// draws a frame's border through the middle of its caption, where the
// forms expect it.  Call once the application object exists, before the
// first window is made.
void UseFormFont();

// Twips as whole pixels of the screen, across and down.
int PixelsX(double twips);
int PixelsY(double twips);
// A control's place and size inside its parent, in twips.
void PlaceTwips(QWidget* w, double left, double top, double width, double height);
// A window whose client area keeps this size, in twips.
void FixClientSizeTwips(QWidget* w, double width, double height);

// The width a window's title bar needs to show its whole caption, in a bold
// title font beside the window's icon and buttons; FitTitleBar makes the
// window at least that wide.
int TitleBarWidth(const QWidget* window);
void FitTitleBar(QWidget* window);

// A list at least as wide as its widest row, its box and scroll bar.
void FitWidthToRows(QAbstractItemView* view);

}  // namespace ui
