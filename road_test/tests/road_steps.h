#pragma once
// The road test's hands and eyes: the tools that stand in for the user's
// keys and pointer on another program's windows, and the steps of a
// scenario polled on a timer while the windows wait.
#include <unistd.h>

#include <QTimer>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/base/win1252.h"
#include "core/files/os_path.h"
#include "suite_data/suite_config.h"
#include "test_support/file_bytes.h"
#include "test_support/gui/xvfb_server.h"
#include "ui_helpers/x11/x11_windows.h"

namespace road {

// The named settings of a Mirlento with one profile (registro.cfg), so that
// it offers its report at start and again when its "Campos" dialog closes.
inline constexpr char kMirlentoProfile[] =
    "[Mirlento - Global]\r\n"
    "Perfil 1=Ruta\r\n"
    "Perfil Ruta - 1=TRUE\r\n"
    "Perfil Ruta - 2=TRUE\r\n";

// The suite folder `dir` for the company programs, made the current folder
// (which the programs inherit, with registro.cfg in it): the programs
// (name, built file) in its Cias folder, no user access, Mirlento's one
// profile, and its folder "A" as the diskette "A:".
inline void PrepareSuiteFolder(const std::filesystem::path& dir,
                               const std::vector<std::pair<std::string, std::string>>& programs) {
  namespace fs = std::filesystem;
  fs::create_directories(dir / "Cias");
  fs::create_directories(dir / "A");
  ::setenv("OSTREVO_DRIVES", ("A=" + (dir / "A").string()).c_str(), 1);
  ospath::ReloadMaps();
  WriteBytes((dir / "Travesol.ini").string(), "[General]\r\nAcceso por usuarios=NO\r\n");
  WriteBytes((dir / "registro.cfg").string(), kMirlentoProfile);
  for (const auto& [name, built] : programs) {
    fs::copy_file(built, dir / "Cias" / name);
    fs::permissions(dir / "Cias" / name, fs::perms::owner_all);
  }
  fs::current_path(dir);
  ModOstrevo::SetProgramFolder(dir.string());
}

// A window's place and size, for a failure's message.
inline std::string Where(const std::optional<x11::Rect>& r) {
  if (!r) return "(none)";
  return std::to_string(r->x) + "," + std::to_string(r->y) + " " + std::to_string(r->width) + "x" +
         std::to_string(r->height);
}

// xdotool, never waiting more than a few seconds.
inline bool Xdo(std::vector<std::string> args) {
  args.insert(args.begin(), {"timeout", "5", "xdotool"});
  return testing_support::RunTool(std::move(args)) == 0;
}

// Keys typed into a window of another program, as the user does once it
// has the focus.
inline bool Keys(x11::Window w, const std::string& keys) {
  return Xdo({"windowfocus", "--sync", std::to_string(w), "key", keys});
}

inline bool Type(x11::Window w, const std::string& text) {
  return Xdo({"windowfocus", "--sync", std::to_string(w), "type", "--delay", "10", text});
}

// A click at a place of a window given in twips, the unit its form is laid
// out in; a twip's size in pixels comes from the window's own size.
inline bool ClickAt(x11::Window w, double x, double y, double formWidth, double formHeight) {
  const auto g = x11::Geometry(w);
  if (!g || g->width <= 0 || g->height <= 0) return false;
  const int px = g->x + static_cast<int>(std::lround(x * g->width / formWidth));
  const int py = g->y + static_cast<int>(std::lround(y * g->height / formHeight));
  return Xdo({"mousemove", "--sync", std::to_string(px), std::to_string(py), "click", "1"});
}

// True while the process runs (not ended, nor ended and not yet collected).
inline bool Alive(int pid) {
  if (pid <= 0) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string self, name, state;
  if (!(stat >> self >> name >> state)) return false;
  return state != "Z" && state != "X";
}

// The top-level windows a process shows.
inline std::vector<x11::Window> ShownWindowsOf(int pid) {
  std::vector<x11::Window> out;
  for (x11::Window w : x11::TopLevels())
    if (x11::OwnerPid(w) == pid && x11::Viewable(w)) out.push_back(w);
  return out;
}

inline x11::Window ShownWindowOf(int pid, const std::string& title) {
  for (x11::Window w : ShownWindowsOf(pid))
    if (x11::Title(w) == title) return w;
  return 0;
}

// The window of that title below `top` that another process owns.
inline x11::Window FindBelow(x11::Window top, const std::string& title) {
  for (x11::Window c : x11::Children(top)) {
    if (x11::Title(c) == title && x11::OwnerPid(c) != ::getpid()) return c;
    if (x11::Window below = FindBelow(c, title)) return below;
  }
  return 0;
}

// Runs steps one after the other on a timer, so that they go on inside
// whatever event loop the windows wait in (the modal company window, the
// wait for a started program).  A step is a condition polled until it
// holds or its time is up; the first step out of time stops the scenario
// and runs the clean-up.
class Scenario {
 public:
  void Wait(std::string what, std::function<bool()> done, int ms = 15000) {
    steps_.push_back({std::move(what), std::move(done), ms});
  }
  void Do(std::string what, std::function<void()> action) {
    Wait(std::move(what), [action] {
      action();
      return true;
    });
  }
  void OnFailure(std::function<void()> cleanUp) { cleanUp_ = std::move(cleanUp); }
  // A check made on every tick while the steps run, whatever the step.
  void Watch(std::function<void()> check) { watches_.push_back(std::move(check)); }
  void Start() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    since_ = std::chrono::steady_clock::now();
    timer_.start(50);
  }
  bool Done() const { return next_ == steps_.size(); }
  const std::string& Failure() const { return failure_; }
  // Milliseconds since the current step began.
  long long InStep() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since_)
        .count();
  }

 private:
  struct Step {
    std::string what;
    std::function<bool()> done;
    int ms;
  };
  // The top-level windows on the screen, for the failure's message.
  static std::string Windows() {
    std::string list;
    for (x11::Window w : x11::TopLevels())
      if (x11::Viewable(w))
        list += " \"" + win1252::ToUtf8(x11::Title(w)) + "\" (" + std::to_string(x11::OwnerPid(w)) + ")";
    return list;
  }
  void Tick() {
    if (busy_ || next_ >= steps_.size()) return;
    busy_ = true;
    for (const auto& check : watches_) check();
    Step& s = steps_[next_];
    if (s.done()) {
      ++next_;
      since_ = std::chrono::steady_clock::now();
    } else if (InStep() > s.ms) {
      failure_ = "no llegó: " + s.what + "\nventanas:" + Windows();
      timer_.stop();
      if (cleanUp_) cleanUp_();
    }
    if (next_ >= steps_.size()) timer_.stop();
    busy_ = false;
  }

  std::vector<Step> steps_;
  size_t next_ = 0;
  bool busy_ = false;
  std::string failure_;
  std::function<void()> cleanUp_;
  std::vector<std::function<void()>> watches_;
  QTimer timer_;
  std::chrono::steady_clock::time_point since_;
};

}  // namespace road
