#pragma once
// The keyboard focus of a company program shown inside the company window.
// While the program's window or one of its boxes is shown, the program has
// the keys, as its own window would on the desktop: a window manager, or
// the X server without one, hands the focus to the company window (or to
// no window) when one of the program's boxes closes, and the company
// window's mnemonics would then take keys meant for the program.
#include <sys/types.h>

#include <QObject>
#include <cstdint>
#include <set>

class QWidget;

class ProgramFocus : public QObject {
 public:
  // Looks after the program `pid`, whose window `window` (an X window id)
  // lies inside `host`, the company window.
  ProgramFocus(QWidget* host, pid_t pid, std::uint32_t window);
  ~ProgramFocus() override;

  // Hands the keys to the program where they belong to it: to a box of its
  // that has just opened, and to its topmost box or else its window when
  // the keys are with no window or with one of ours.  Keys that the user
  // took to the company window by clicking into it stay there until the
  // program has them again or opens a box.  A box of our own keeps them.
  void Check();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  bool OursHave(std::uint32_t focus) const;

  QWidget* host_;
  pid_t pid_;
  std::uint32_t window_;
  std::set<std::uint32_t> boxes_;  // the program's boxes shown at the last check
  bool hostChosen_ = false;
};
