// Window measures in twips, the per-user settings store, and the saved
// window positions.
#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/base/text_tools.h"
#include "core/base/win1252.h"
#include "core/files/os_path.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/forms/adds_form.h"
#include "ui_helpers/forms/form.h"

namespace ui {
namespace {

// Converts between twips and screen pixels, measures and moves widgets in twips, and saves and
// restores window positions through a per-user INI store. Form_GrabaPosicion writes four measures
// as locale-formatted text under keys made from the program, its revision and the window;
// Form_LeePosicion reads them back through the same Key helper. Sizes of windows include the
// frame, whereas Qt's resize does not, and the size setters make up the difference. Restoring
// applies the position first, then the size, and only then pulls the window back into the work
// area.
QScreen* Primary() { return QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr; }

// Rounds to the nearest pixel, a half going to the even one in the default rounding mode: at 15
// twips a pixel, 100 twips give 7 pixels and 37.5 give 2.
int Px(double twips, double tpp) { return static_cast<int>(std::nearbyint(twips / tpp)); }

// Frame size beyond the client area of a window (0 for a control).
QSize FrameExtra(QWidget* w) {
  if (!w->isWindow()) return {0, 0};
  const QRect fg = w->frameGeometry();
  return {fg.width() - w->width(), fg.height() - w->height()};
}

char DecimalPoint() {
  const char* p = std::localeconv()->decimal_point;
  return p && *p ? *p : '.';
}

}  // namespace

// A screen at 96 dots an inch gives 15 twips a pixel, one at 120 gives 12. The same 15 serves when
// there is no screen or its resolution is not positive, so callers can divide by the result.
double TwipsPerPixelX() {
  QScreen* s = Primary();
  const double dpi = s ? s->logicalDotsPerInchX() : 96.0;
  return dpi > 0 ? 1440.0 / dpi : 15.0;
}

double TwipsPerPixelY() {
  QScreen* s = Primary();
  const double dpi = s ? s->logicalDotsPerInchY() : 96.0;
  return dpi > 0 ? 1440.0 / dpi : 15.0;
}

double FormLeft(QWidget* w) { return (w->isWindow() ? w->frameGeometry().x() : w->x()) * TwipsPerPixelX(); }
double FormTop(QWidget* w) { return (w->isWindow() ? w->frameGeometry().y() : w->y()) * TwipsPerPixelY(); }
double FormWidth(QWidget* w) { return (w->width() + FrameExtra(w).width()) * TwipsPerPixelX(); }
double FormHeight(QWidget* w) { return (w->height() + FrameExtra(w).height()) * TwipsPerPixelY(); }

void SetFormLeft(QWidget* w, double twips) {
  const int x = Px(twips, TwipsPerPixelX());
  w->move(x, w->isWindow() ? w->frameGeometry().y() : w->y());
}
void SetFormTop(QWidget* w, double twips) {
  const int y = Px(twips, TwipsPerPixelY());
  w->move(w->isWindow() ? w->frameGeometry().x() : w->x(), y);
}
void SetFormWidth(QWidget* w, double twips) {
  // resize() sets the client area: 3000 twips at 15 a pixel are 200 pixels, and a frame adding 8
  // leaves 192. A frame wider than the request gives 0.
  w->resize(std::max(0, Px(twips, TwipsPerPixelX()) - FrameExtra(w).width()), w->height());
}
void SetFormHeight(QWidget* w, double twips) {
  w->resize(w->width(), std::max(0, Px(twips, TwipsPerPixelY()) - FrameExtra(w).height()));
}

int PixelsX(double twips) { return Px(twips, TwipsPerPixelX()); }
int PixelsY(double twips) { return Px(twips, TwipsPerPixelY()); }

void PlaceTwips(QWidget* w, double left, double top, double width, double height) {
  // Each value is rounded by itself, so the far edge can be a pixel off: at 15 twips a pixel, left
  // 22 and width 22 end at pixel 2, though 44 twips alone round to 3.
  w->setGeometry(PixelsX(left), PixelsY(top), PixelsX(width), PixelsY(height));
}

void FixClientSizeTwips(QWidget* w, double width, double height) {
  w->setFixedSize(PixelsX(width), PixelsY(height));
}

int TitleBarWidth(const QWidget* window) {
  // Window managers draw titles larger than the forms' text, commonly in a
  // bold sans of up to 10 points.
  QFont f = QApplication::font("QMdiSubWindowTitleBar");
  f.setBold(true);
  if (f.pointSizeF() > 0 && f.pointSizeF() < 10) f.setPointSizeF(10);
  const QFontMetrics fm(f);
  // The icon and up to three buttons, each about as wide as the bar is high.
  return fm.horizontalAdvance(window->windowTitle()) + 4 * (fm.height() + 8);
}

void FitTitleBar(QWidget* window) {
  window->setMinimumWidth(std::max(window->minimumWidth(), TitleBarWidth(window)));
}

void FitWidthToRows(QAbstractItemView* view) {
  const int rows = view->sizeHintForColumn(0);
  if (rows <= 0) return;
  view->setMinimumWidth(rows + 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width());
}

int BorderStyle(QWidget* w) {
  const QVariant p = w->property("BorderStyle");
  if (p.isValid()) return p.toInt();
  if (!w->isWindow()) return -1;
  const Qt::WindowFlags f = w->windowFlags();
  if (f & Qt::FramelessWindowHint) return 0;
  const bool fixed =
      (f & Qt::MSWindowsFixedSizeDialogHint) ||
      (w->minimumSize() == w->maximumSize() && w->minimumSize().isValid() && !w->minimumSize().isEmpty());
  const Qt::WindowType type = w->windowType();
  if (type == Qt::Tool) return fixed ? 4 : 5;
  if (type == Qt::Dialog || type == Qt::Sheet) return fixed ? 3 : 2;
  return fixed ? 1 : 2;
}

std::unique_ptr<QSettings> UserSettings(const std::string& application) {
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Ostrevo"),
                                     Q(application));
}

std::string ExecutableName() {
  // By the program file's native path, which Qt gives as empty where a
  // name of it is no UTF-8.
  const std::string file = ospath::ProgramFile();
  std::string name = ospath::FromNative(file.substr(file.rfind('/') + 1));
  if (name.size() > 4 && win1252::EqualsNoCase(name.substr(name.size() - 4), ".exe"))
    name.resize(name.size() - 4);
  if (name.empty()) name = S(QCoreApplication::applicationName());
  return name;
}

int ProgramRevision() {
  const QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
  bool ok = false;
  // Version 2.1.37 gives 37; a last part such as 37b is no number and gives 0.
  const int r = parts.isEmpty() ? 0 : parts.last().toInt(&ok);
  return ok ? r : 0;
}

std::string ProgramTitle() {
  if (!QCoreApplication::instance()) return "";
  QString t = QGuiApplication::applicationDisplayName();
  return S(t.isEmpty() ? QCoreApplication::applicationName() : t);
}

std::string FormatSingle(double v) {
  const float f = static_cast<float>(v);
  char buf[64];
  // Whole values below ten million are written without decimals or exponent. Others keep seven
  // significant digits, so 1234.5678 becomes 1234.568, with the locale's separator.
  if (std::fabs(f) < 1e7f && f == std::trunc(f)) {
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(f));
    return buf;
  }
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(f));
  std::string s = buf;
  // snprintf already follows LC_NUMERIC; make sure of the separator.
  for (char& c : s)
    if (c == '.' || c == ',') c = DecimalPoint();
  return s;
}

bool ParseNumber(const std::string& text, double& out) {
  std::string t = tools::TrimBlanks(text);
  if (t.empty()) return false;
  const char dp = DecimalPoint();
  // A point is accepted besides the locale's own separator. The whole text must be used up, so
  // under a decimal comma 1.234,5 turns into 1,234,5 and is refused; out is left untouched on
  // failure.
  for (char& c : t)
    if (c == '.' || c == dp) c = dp;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  if (end == t.c_str() || *end != '\0' || !std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace ui

namespace {

// A program demo at version 1.0.7 uses the section demo7, so positions saved under one revision
// number are not read under another.
std::string PositionSection() { return ui::ExecutableName() + std::to_string(ui::ProgramRevision()); }

std::string WindowName(QWidget* w) {
  const QString n = w->objectName();
  return n.isEmpty() ? std::string(w->metaObject()->className()) : ui::S(n);
}

QString Key(QWidget* w, const char* suffix) {
  return ui::Q(PositionSection() + "/" + WindowName(w) + suffix);
}

}  // namespace

void AddsForms::Form_GrabaPosicion(QWidget* slVentana) {
  QWidget* w = slVentana;
  if (w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) {
    w->setWindowState(w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    QCoreApplication::processEvents();  // the platform restores the normal geometry
  }
  // A window this far right is not saved, leaving the earlier entry as it was; at 15 twips a pixel
  // the limit lies near pixel 2667.
  if (ui::FormLeft(w) >= 40000) return;
  auto s = ui::UserSettings("Zentarro");
  s->setValue(Key(w, "-Top"), ui::Q(ui::FormatSingle(ui::FormTop(w))));
  s->setValue(Key(w, "-Left"), ui::Q(ui::FormatSingle(ui::FormLeft(w))));
  s->setValue(Key(w, "-Height"), ui::Q(ui::FormatSingle(ui::FormHeight(w))));
  s->setValue(Key(w, "-Width"), ui::Q(ui::FormatSingle(ui::FormWidth(w))));
  s->sync();
}

void AddsForms::Form_LeePosicion(QWidget* slVentana) {
  QWidget* w = slVentana;
  auto s = ui::UserSettings("Zentarro");
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect sg = screen ? screen->geometry() : QRect(0, 0, 0, 0);
  const float screenW = static_cast<float>(sg.width() * ui::TwipsPerPixelX());
  const float screenH = static_cast<float>(sg.height() * ui::TwipsPerPixelY());
  // Without a usable stored position the window is centred: a screen 16200 twips high and a window
  // of 6000 give a top of 5100. The size used is the one before any stored size is applied.
  const float defTop = screenH / 2 - static_cast<float>(ui::FormHeight(w)) / 2;
  const float defLeft = screenW / 2 - static_cast<float>(ui::FormWidth(w)) / 2;

  // A stored value that is no number counts as missing.
  auto read = [&](const char* suffix, double def) {
    const QVariant v = s->value(Key(w, suffix));
    double d;
    if (v.isValid() && ui::ParseNumber(ui::S(v.toString()), d)) return d;
    return def;
  };
  const double top = read("-Top", defTop);
  ui::SetFormTop(w, top < 40000 ? top : defTop);
  const double left = read("-Left", defLeft);
  ui::SetFormLeft(w, left < 40000 ? left : defLeft);

  const int border = ui::BorderStyle(w);
  // Borders 0 and 1, and controls at -1, keep their present size. The value -100 marks a missing
  // measure.
  if (border >= 2) {
    const double h = read("-Height", -100);
    if (h != -100) ui::SetFormHeight(w, h);
    const double wd = read("-Width", -100);
    if (wd != -100) ui::SetFormWidth(w, wd);
  }
  // This follows the resizing because it needs the final size. The right and bottom edges come
  // before the left and top, so a window too large for the space up to those edges ends at 0 and
  // overhangs at the far side.
  const auto right = Win_AreaLibrePantalla(true, 2);
  if (right && ui::FormLeft(w) + ui::FormWidth(w) > *right) ui::SetFormLeft(w, *right - ui::FormWidth(w));
  const auto bottom = Win_AreaLibrePantalla(true, 3);
  if (bottom && ui::FormTop(w) + ui::FormHeight(w) > *bottom) ui::SetFormTop(w, *bottom - ui::FormHeight(w));
  if (ui::FormTop(w) < 0) ui::SetFormTop(w, 0);
  if (ui::FormLeft(w) < 0) ui::SetFormLeft(w, 0);
}

std::optional<long> AddsForms::Win_AreaLibrePantalla(bool InTwips, int sParam) {
  if (sParam < 0 || sParam > 3) return std::nullopt;
  QScreen* screen = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
  const QRect a = screen ? screen->availableGeometry() : QRect(0, 0, 0, 0);
  // Edges as a rectangle of the platform gives them: right and bottom are
  // one past the last pixel.
  const long edges[4] = {a.x(), a.y(), a.x() + a.width(), a.y() + a.height()};
  // Without a screen the edges are 0 rather than an empty result. A right edge of 1920 pixels
  // gives 28800 twips at 15 a pixel.
  long v = edges[sParam];
  if (InTwips) {
    const double tpp = (sParam == 0 || sParam == 2) ? ui::TwipsPerPixelX() : ui::TwipsPerPixelY();
    v = static_cast<long>(std::nearbyint(v * tpp));
  }
  return v;
}
