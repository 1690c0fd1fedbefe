#pragma once
// Real message boxes answered from the keyboard: while alive, every
// QMessageBox that opens gets a key (Enter unless told) sent to the widget
// that holds its keyboard focus, as a key typed by the user would be, and
// its texts and the button that the key pressed are kept.  A box that the
// key does not close is closed after a while, with no button pressed, so a
// test sees it instead of hanging.
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/ui_text.h"

namespace testing_support {

class KeyOnMessageBoxes {
 public:
  struct Box {
    std::string text;
    std::string title;
    // The button that the key pressed; none when the box had to be closed.
    std::optional<ui::MsgResult> pressed;
  };

  explicit KeyOnMessageBoxes(int key = Qt::Key_Return) : key_(key) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start(10);
  }

  const std::vector<Box>& boxes() const { return *boxes_; }

 private:
  static std::optional<ui::MsgResult> Result(QMessageBox::StandardButton b) {
    switch (b) {
      case QMessageBox::Ok:
        return ui::MsgResult::Ok;
      case QMessageBox::Cancel:
        return ui::MsgResult::Cancel;
      case QMessageBox::Yes:
        return ui::MsgResult::Yes;
      case QMessageBox::No:
        return ui::MsgResult::No;
      case QMessageBox::Retry:
        return ui::MsgResult::Retry;
      case QMessageBox::Abort:
        return ui::MsgResult::Abort;
      case QMessageBox::Ignore:
        return ui::MsgResult::Ignore;
      default:
        return std::nullopt;
    }
  }

  void Tick() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    if (box != current_) {
      current_ = box;
      waited_ = 0;
      boxes_->push_back({ui::S(box->text()), ui::S(box->windowTitle()), std::nullopt});
      const size_t index = boxes_->size() - 1;
      auto boxes = boxes_;
      QObject::connect(box, &QMessageBox::buttonClicked, box, [boxes, index, box](QAbstractButton* b) {
        (*boxes)[index].pressed = Result(box->standardButton(b));
      });
      QWidget* target = box->focusWidget() ? box->focusWidget() : box;
      QKeyEvent press(QEvent::KeyPress, key_, Qt::NoModifier);
      QKeyEvent release(QEvent::KeyRelease, key_, Qt::NoModifier);
      QApplication::sendEvent(target, &press);
      QApplication::sendEvent(target, &release);
      return;
    }
    if (++waited_ > 100) box->done(-1);  // the key did not close it
  }

  int key_;
  QTimer timer_;
  QPointer<QMessageBox> current_;
  int waited_ = 0;
  std::shared_ptr<std::vector<Box>> boxes_ = std::make_shared<std::vector<Box>>();
};

// Runs `ask` with the boxes shown for real (a test's script set aside) and
// the key sent to each; the boxes it showed.
inline std::vector<KeyOnMessageBoxes::Box> KeyOnBoxesOf(const std::function<void()>& ask,
                                                        int key = Qt::Key_Return) {
  ui::RealMessageBoxes real;
  KeyOnMessageBoxes keys(key);
  ask();
  return keys.boxes();
}

}  // namespace testing_support
