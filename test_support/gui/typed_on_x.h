#pragma once
// Texts typed through the X server as an operator types them on the
// Spanish keyboard (setxkbmap es), into windows that a modal call of the
// test's own holds up: the keys of each character, and the steps that a
// timer takes one after the other, each once the windows are ready for it.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "test_support/gui/alt_key_sweep.h"

namespace testing_support {

// The keys xdotool presses for each character: AltGr (ISO_Level3_Shift)
// for the letters Windows-1252 cannot hold, "€", "æ" and "¢", the dead
// acute key for "ó", "í" and "ź".  Empty when the text holds a character
// the table does not know.
inline std::vector<std::string> SpanishKeys(const QString& text) {
  static const std::map<char32_t, std::vector<std::string>> kKeys = {
      {U' ', {"space"}},
      {U'?', {"shift+apostrophe"}},
      {U'1', {"1"}},
      {U'\u00F1', {"ntilde"}},
      {U'\u00D1', {"shift+ntilde"}},
      {U'\u20AC', {"ISO_Level3_Shift+e"}},
      {U'\u00E6', {"ISO_Level3_Shift+a"}},
      {U'\u00A2', {"ISO_Level3_Shift+c"}},
      {U'\u0142', {"ISO_Level3_Shift+l"}},
      {U'\u0141', {"ISO_Level3_Shift+shift+l"}},
      {U'\u0167', {"ISO_Level3_Shift+t"}},
      {U'\u0166', {"ISO_Level3_Shift+shift+t"}},
      {U'\u0127', {"ISO_Level3_Shift+h"}},
      {U'\u0126', {"ISO_Level3_Shift+shift+h"}},
      {U'\u014B', {"ISO_Level3_Shift+g"}},
      {U'\u014A', {"ISO_Level3_Shift+shift+g"}},
      {U'\u00F3', {"dead_acute", "o"}},
      {U'\u00ED', {"dead_acute", "i"}},
      {U'\u00E9', {"dead_acute", "e"}},
      {U'\u00D3', {"dead_acute", "shift+o"}},
      {U'\u017A', {"dead_acute", "z"}},
  };
  std::vector<std::string> keys;
  for (const uint u : text.toUcs4()) {
    const char32_t c = u;
    if ((c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9')) {
      keys.push_back(std::string(1, static_cast<char>(c)));
    } else if (c >= U'A' && c <= U'Z') {
      keys.push_back("shift+" + std::string(1, static_cast<char>(c - U'A' + U'a')));
    } else if (auto it = kKeys.find(c); it != kKeys.end()) {
      keys.insert(keys.end(), it->second.begin(), it->second.end());
    } else {
      return {};
    }
  }
  return keys;
}

// The modal window of that kind that holds the keyboard, or nullptr.
template <class T>
T* ModalHoldingTheKeys() {
  auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
  return w && w->isVisible() && HoldsTheKeyboard(w) ? w : nullptr;
}

// The keys pressed one after the other (xdotool key), and a click of the
// first button at the middle of a control.
// The program serves each key before the next is pressed, as it does a
// hand's: keys that reach it in one batch can be served out of order (a
// dead key's letter is handed to the box at once, the keys before it only
// once the batch is read).  Nothing is served after the last one, which
// may close a window that the test's call holds up.
inline void PressXKeys(const std::vector<std::string>& keys) {
  for (size_t i = 0; i < keys.size(); ++i) {
    if (RunTool({"xdotool", "key", keys[i]}) != 0) ADD_FAILURE() << "xdotool could not press " << keys[i];
    if (i + 1 == keys.size()) break;
    QElapsedTimer served;
    served.start();
    while (served.elapsed() < 40) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}
inline void ClickXOn(const QWidget* w) {
  const QPoint p = w->mapToGlobal(w->rect().center());
  if (RunTool({"xdotool", "mousemove", std::to_string(p.x()), std::to_string(p.y()), "click", "1"}) != 0)
    ADD_FAILURE() << "xdotool could not click";
}
// Texts typed and keys pressed, one after the other: {"Tab"} and
// SpanishKeys(text) joined.
inline std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// One step: once `ready` is true, `act` runs (it presses keys or clicks).
struct XStep {
  std::string what;
  std::function<bool()> ready;
  std::function<void()> act;
};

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
