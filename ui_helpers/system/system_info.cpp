// Machine and desktop questions: platform family, task bar, memory, power,
// the mouse, a console, a screen capture and font sizes.
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QCursor>
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/base/event_pump.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/system/adds_system_info.h"
#include "ui_helpers/x11/x11_windows.h"

namespace {

// Answers questions about the machine and the desktop from the system's /proc and /sys files, Qt
// and the X11 helpers. Most methods are static; an object holds its console descriptors and its
// power readings. POWER_Update has to run before the other power methods tell anything: it calls
// the current reader and adds a history entry when the percentage has changed, and the prediction
// works from that history. The power reader and the mouse pointer's counter are shared by the
// whole process.
AddsSystemInfo::PowerStatus ReadSystemPower() {
  AddsSystemInfo::PowerStatus st;
  namespace fs = std::filesystem;
  std::error_code ec;
  bool anySupply = false, mains = false, battery = false;
  int capacity = -1;
  auto readLine = [](const fs::path& p) {
    std::ifstream f(p);
    std::string s;
    std::getline(f, s);
    return s;
  };
  // With the error code, a directory that cannot be opened gives an empty loop and every value
  // stays unknown.
  for (const auto& e : fs::directory_iterator("/sys/class/power_supply", ec)) {
    anySupply = true;
    const std::string type = readLine(e.path() / "type");
    if (type == "Mains" && readLine(e.path() / "online") == "1") mains = true;
    if (type == "Battery") {
      battery = true;
      const std::string cap = readLine(e.path() / "capacity");
      if (!cap.empty()) capacity = std::atoi(cap.c_str());
    }
  }
  // Mains counts as soon as one supply is online, even beside a battery. Supplies of other types
  // alone leave the state unknown.
  if (anySupply) st.lineStatus = mains ? 1 : (battery ? 0 : 255);
  // A capacity above 100 is cut to 100; without one the percentage stays 255, unknown.
  if (capacity >= 0) st.percent = std::min(capacity, 100);
  return st;
}

// Returned by reference, so that SetPowerReader can assign through it. The system's own reader is
// in place from the first use.
AddsSystemInfo::PowerReader& Reader() {
  static AddsSystemInfo::PowerReader reader = &ReadSystemPower;
  return reader;
}

int& CursorCounter() {
  // Zero or more means that the pointer is shown.
  static int counter = 0;
  return counter;
}

long long MemInfoKb(const char* key) {
  std::ifstream f("/proc/meminfo");
  std::string k;
  long long v = 0;
  std::string unit;
  // Reads name, number and unit together, so a key is found when its line and those before it have
  // all three. The key includes its colon, as in "MemTotal:".
  while (f >> k >> v >> unit)
    if (k == key) return v;
  return 0;
}

// The key must include its colon, as the number is read directly after it. atoll passes the blanks
// and stops at the unit.
long long SelfStatusKb(const char* key) {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind(key, 0) == 0) return std::atoll(line.c_str() + std::strlen(key));
  return 0;
}

}  // namespace

void AddsSystemInfo::TestTest() { ui::MessageBox(nullptr, "A", ui::MsgButtons::Ok); }

void AddsSystemInfo::Win_TaskBarVisible(bool) {
  // The desktop's panels belong to the desktop here; they are not hidden.
}

void AddsSystemInfo::Win_ChangeRes(double, double) {
  // The display mode is the desktop's setting; it is not changed.
}

bool AddsSystemInfo::Win_MinimizeAllWindows(bool state) {
  x11::ShowDesktop(state);
  // The same result whichever way the desktop was switched.
  return false;
}

bool AddsSystemInfo::Win_GrabarEscritorioToArchivo(int CaptureType, const std::string& OutputFile) {
  try {
    // An existing file is left alone and the capture counts as failed.
    if (osfile::Exists(OutputFile)) return false;
    if (CaptureType < 0 || CaptureType > 255) return false;
    const std::string native = ospath::Native(OutputFile);
    if (native.empty()) return false;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return false;
    pump::ProcessEvents();
    QPixmap shot;
    // Type 1 is this program's active window; the other accepted values take the whole screen.
    if (CaptureType == 1) {
      QWidget* active = QApplication::activeWindow();
      if (!active) return false;
      shot = active->grab();
    } else {
      shot = screen->grabWindow(0);
    }
    pump::ProcessEvents();
    if (shot.isNull()) return false;
    return shot.toImage().save(QString::fromStdString(native), "BMP");
  } catch (...) {
    return false;
  }
}

double AddsSystemInfo::Mouse_X() { return QCursor::pos().x(); }
double AddsSystemInfo::Mouse_Y() { return QCursor::pos().y(); }
void AddsSystemInfo::Mouse_X(double New_X) {
  // Both coordinates are set together, so the current y is read back to keep it. A half rounds to
  // the even number: 10.5 goes to 10.
  QCursor::setPos(static_cast<int>(std::nearbyint(New_X)), QCursor::pos().y());
}
void AddsSystemInfo::Mouse_Y(double New_Y) {
  QCursor::setPos(QCursor::pos().x(), static_cast<int>(std::nearbyint(New_Y)));
}

std::string AddsSystemInfo::Mouse_WindowOver(double x, double y) {
  const int px = static_cast<int>(std::nearbyint(x)), py = static_cast<int>(std::nearbyint(y));
  std::string title;
  if (x11::Available()) {
    // X11 can name the windows of other programs; without it, just this program's own widgets are
    // found.
    title = x11::Title(x11::WindowAt(px, py));
  } else if (QWidget* w = QApplication::widgetAt(px, py)) {
    title = ui::S(w->windowTitle());
  }
  if (title.size() > 254) title.resize(254);
  return title;
}

int AddsSystemInfo::Win_CPUUsage() {
  pump::ProcessEvents();
  return -1;  // the load figure of the older platform's registry does not exist here
}

int AddsSystemInfo::Win_GetIconFromExe(const std::string&, int) { return iconIndex_; }

void AddsSystemInfo::Console_Init() {
  // The program's terminal serves as its console.
  consoleIn_ = 0;
  consoleOut_ = 1;
  consoleErr_ = 2;
}

// The descriptors are forgotten but not closed, as they belong to the whole process. With -1,
// printing does nothing and reading gives an empty text.
void AddsSystemInfo::Console_Destroy() { consoleIn_ = consoleOut_ = consoleErr_ = -1; }

void AddsSystemInfo::Console_Print(const std::string& MsgOut) {
  if (consoleOut_ < 0) return;
  size_t done = 0;
  while (done < MsgOut.size()) {
    // A write may take fewer bytes than offered, so the rest is sent from where it stopped. An
    // error ends the printing without notice.
    const ssize_t n = ::write(consoleOut_, MsgOut.data() + done, MsgOut.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

std::string AddsSystemInfo::Console_Read() {
  if (consoleIn_ < 0) return "";
  // One line, read a byte at a time so nothing after it is consumed.
  std::string line;
  char c;
  while (::read(consoleIn_, &c, 1) == 1) {
    if (c == '\n') break;
    line += c;
  }
  // "ab\r\n" gives "ab". An empty line and the end of the input both give an empty text.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

int AddsSystemInfo::WIN_ShowMousePointer(bool NewState) {
  int& n = CursorCounter();
  const bool wasShown = n >= 0;
  // Hiding is counted: after two calls to hide, from 0 to -2, it takes two calls to show before
  // the pointer is back.
  n += NewState ? 1 : -1;
  const bool shown = n >= 0;
  // Qt stacks override cursors, so one is set or removed just when the count crosses zero. Without
  // a GUI application only the count changes.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && wasShown != shown) {
    if (shown)
      QGuiApplication::restoreOverrideCursor();
    else
      QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
  }
  return n;
}

bool AddsSystemInfo::Font_IsValidSize(QWidget* Form, const std::string& FontName, double NewFontSize) {
  const QFont saved = Form->font();
  QFont f(ui::Q(FontName));
  f.setPointSizeF(static_cast<float>(NewFontSize));
  // The font is put on the form to learn which size it really gets, and the form's own font is put
  // back before returning.
  Form->setFont(f);
  const double taken = QFontInfo(Form->font()).pointSizeF();
  Form->setFont(saved);
  // The size obtained is rounded but the one asked for is not, so a fractional size such as 8.25
  // is refused.
  return NewFontSize == std::nearbyint(taken);
}

long long AddsSystemInfo::Win_Memoria(int sSolicitud) {
  switch (sSolicitud) {
    case 0:
      return MemInfoKb("MemTotal:");
    case 1:
      return MemInfoKb("MemAvailable:");
    case 2:
    case 3: {
      rlimit lim{};
      long long total = 128LL * 1024 * 1024 * 1024;  // the user address space of a 64-bit process, in KB
      // A limit set on the process's address space, given in bytes, replaces the default total.
      if (::getrlimit(RLIMIT_AS, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY)
        total = static_cast<long long>(lim.rlim_cur / 1024);
      if (sSolicitud == 2) return total;
      // What is left after the address space already in use, and not below zero.
      return std::max(0LL, total - SelfStatusKb("VmSize:"));
    }
    default:
      return 0;
  }
}

// Null brings back the system's reader.
void AddsSystemInfo::SetPowerReader(PowerReader reader) { Reader() = reader ? reader : &ReadSystemPower; }

void AddsSystemInfo::POWER_Update() {
  power_ = Reader()();
  // Repeated readings of one percentage add nothing, so each entry holds the time at which its
  // percentage was first seen. The newest is at index 0.
  if (!powerHistory_[0].percent || *powerHistory_[0].percent != power_.percent) {
    // Moves from the oldest end, so that no entry is overwritten before it is copied.
    for (int i = 4; i > 0; --i) powerHistory_[i] = powerHistory_[i - 1];
    powerHistory_[0].percent = power_.percent;
    powerHistory_[0].lineStatus = power_.lineStatus;
    powerHistory_[0].timeMs = pump::Now();
  }
}

int AddsSystemInfo::POWER_Source() const {
  if (power_.lineStatus == 0) return 0;
  if (power_.lineStatus == 1) return 1;
  return 2;
}

double AddsSystemInfo::POWER_DurationPredicted() const {
  // No prediction until five entries exist, or while one of them is at 0 percent.
  for (const auto& e : powerHistory_)
    if (!e.percent || *e.percent == 0) return 0;
  double interval = 0, drop = 0;
  for (int i = 0; i < 4; ++i) {
    interval += static_cast<double>(powerHistory_[i].timeMs - powerHistory_[i + 1].timeMs) / 1000.0;
    drop += std::fabs(static_cast<double>(*powerHistory_[i].percent - *powerHistory_[i + 1].percent));
  }
  interval /= 4;
  drop = std::fabs(drop / 4);
  // The interval counts as a time of day: whole days are not counted.
  interval = std::fmod(std::fabs(interval), 86400.0);
  // Each newer percentage must be below the one before it; a single rise within the history gives
  // 0.
  for (int i = 0; i < 4; ++i)
    if (!(*powerHistory_[i].percent < *powerHistory_[i + 1].percent)) return 0;
  if (drop == 0) return 0;
  // The mean time for one step, scaled to the charge left. With 84, 83, 82, 81 and 80 percent seen
  // 120 seconds apart, interval is 120 and drop is 1, so 120 * 80 / 1 = 9600 seconds, about 0.11
  // of a day.
  const double seconds = std::nearbyint(interval * *powerHistory_[0].percent / drop);
  return seconds / 86400.0;
}

void AddsSystemInfo::CLSID_Test(const std::string&) {}
