#pragma once
// The user's input delivered while a step of the program lets its windows
// process their events: while alive, the suite's event pump runs `input`
// once, the first time it serves the windows with `when` holding, and then
// serves them as Qt's pump does.  Adds::Shared() puts Qt's own pump back:
// for a step that calls it, deliver the input from a timer instead.
#include <QCoreApplication>
#include <functional>
#include <utility>

#include "core/base/event_pump.h"
#include "ui_helpers/adds.h"

namespace testing_support {

class InputDuringPump {
 public:
  explicit InputDuringPump(std::function<void()> input, std::function<bool()> when = {})
      : input_(std::move(input)), when_(std::move(when)) {
    pump::SetEventPump([this] {
      if (!ran_ && (!when_ || when_())) {
        ran_ = true;
        input_();
      }
      QCoreApplication::processEvents();
    });
  }
  ~InputDuringPump() { Adds::InstallShared(); }  // Qt's own pump again
  InputDuringPump(const InputDuringPump&) = delete;
  InputDuringPump& operator=(const InputDuringPump&) = delete;

  // Whether the input was delivered.
  bool ran() const { return ran_; }

 private:
  std::function<void()> input_;
  std::function<bool()> when_;
  bool ran_ = false;
};

}  // namespace testing_support
