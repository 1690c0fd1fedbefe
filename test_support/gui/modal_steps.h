#pragma once
// Keys pressed through the X server into windows that a modal call of the
// test's own holds up (a dialog run, a login, a program's start): the steps
// that a timer takes one after the other, each once the windows are ready
// for it.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "test_support/gui/alt_key_sweep.h"
#include "test_support/gui/typing_sweep.h"

namespace testing_support {

// The modal window of that kind that holds the keyboard, or nullptr.
template <class T>
T* ModalHoldingTheKeys() {
  auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
  return w && w->isVisible() && HoldsTheKeyboard(w) ? w : nullptr;
}

// The keys pressed as a row's are (texts typed as "type:..."), each served
// before the next but the last, which may close a window that the test's
// call holds up; and a click of the first button at the middle of a
// control.
inline void PressXKeys(const std::vector<std::string>& keys) {
  TypingMarks marks;
  if (!TypeServed(keys, marks, false)) ADD_FAILURE() << "xdotool could not press the keys";
}
inline void ClickXOn(const QWidget* w) {
  const QPoint p = w->mapToGlobal(w->rect().center());
  if (RunTool({"xdotool", "mousemove", std::to_string(p.x()), std::to_string(p.y()), "click", "1"}) != 0)
    ADD_FAILURE() << "xdotool could not click";
}

// One step: once `ready` is true, `act` runs (it presses keys or clicks).
struct XStep {
  std::string what;
  std::function<bool()> ready;
  std::function<void()> act;
};

// The step of a refusal: its box holds the keys, its text goes into `told`
// and Enter closes it.
inline XStep RefusalAnswered(std::vector<QString>& told) {
  return {"the refusal holds the keys", [] { return ModalHoldingTheKeys<QMessageBox>() != nullptr; },
          [&told] {
            told.push_back(ModalHoldingTheKeys<QMessageBox>()->text());
            PressXKeys({"Return"});
          }};
}

// Takes the steps from a timer, so that a modal call of the test (a dialog
// run, a login) can hold the windows up meanwhile: a step never waits for
// what it sets off, the next step's `ready` does.
// A step that is not ready within a minute fails the test, and the modal
// windows are closed so that the calls holding them up return.
class XSteps {
 public:
  explicit XSteps(std::vector<XStep> steps) : steps_(std::move(steps)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start(20);
    waited_.start();
  }
  bool done() const { return next_ >= steps_.size(); }
  // The step not taken yet, for the test's message.
  std::string waitingFor() const { return done() ? "" : steps_[next_].what; }

 private:
  void Tick() {
    if (busy_ || done()) return;
    if (!steps_[next_].ready()) {
      if (waited_.elapsed() > 60000) GiveUp();
      return;
    }
    busy_ = true;
    const XStep& s = steps_[next_++];
    if (s.act) s.act();
    waited_.restart();
    busy_ = false;
  }
  void GiveUp() {
    QWidget* modal = QApplication::activeModalWidget();
    ADD_FAILURE() << "not ready in a minute: " << steps_[next_].what << "; modal window "
                  << (modal ? modal->metaObject()->className() : "none") << ", focus in "
                  << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                  : "none")
                  << (qobject_cast<QLineEdit*>(QApplication::focusWidget())
                          ? " holding \"" +
                                qobject_cast<QLineEdit*>(QApplication::focusWidget())->text().toStdString() +
                                "\""
                          : std::string());
    next_ = steps_.size();
    timer_.stop();
    while (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      d->done(QDialog::Rejected);
      d->hide();
    }
  }

  std::vector<XStep> steps_;
  size_t next_ = 0;
  bool busy_ = false;
  QTimer timer_;
  QElapsedTimer waited_;
};

}  // namespace testing_support
