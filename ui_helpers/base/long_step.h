#pragma once
// A long step that lets the windows process their events (a search reading
// service files, a report program reading its list, a transfer waiting for
// its server) must not have a second step started under it by the user,
// which would change the same lists or files half-way.  While a LongStep
// lives, the user's input is dropped before it reaches any window of the
// program: keys, shortcuts, mouse buttons and moves, the wheel, touch and
// tablet, context menus, drops, and the window system's requests to close
// a window.  Paints, timers and the program's own events go on, and so does
// a close that the program itself asks for.
//
// Input is dropped, not held back until the step ends: what the user typed
// against the old screen would otherwise be played afterwards against a
// new one (an Enter meant for the old filter would start another search).
// A modal window that opens while the step runs (a question of the step
// itself) takes input as usual; one that was open before it starts does
// not.  Steps nest.  Without a QApplication the guard does nothing.
namespace ui {

class LongStep {
 public:
  LongStep();
  ~LongStep();
  LongStep(const LongStep&) = delete;
  LongStep& operator=(const LongStep&) = delete;

  // Whether a long step is running.
  static bool Running();

 private:
  bool active_ = false;
};

}  // namespace ui
