#pragma once
// Answers the program's real input boxes as a user types into them: each
// box that opens gets the next text and "Aceptar".  A box that stays up
// after it with the text still in it (the text refused) is noted and then
// cancelled, as the user would give up.
#include <QApplication>
#include <QInputDialog>
#include <QString>
#include <QTimer>
#include <vector>

namespace testing_support {

class TypedAnswers {
 public:
  explicit TypedAnswers(std::vector<QString> texts) : texts_(std::move(texts)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible() || stayedUp_.size() >= texts_.size()) return;
      const QString typed = texts_[stayedUp_.size()];
      box->setTextValue(typed);
      box->accept();
      stayedUp_.push_back(box->isVisible() && box->textValue() == typed);
      if (box->isVisible()) box->reject();
    });
    timer_.start(10);
  }
  // One entry a box answered: true where it stayed up.
  const std::vector<bool>& stayedUp() const { return stayedUp_; }

 private:
  std::vector<QString> texts_;
  std::vector<bool> stayedUp_;
  QTimer timer_;
};

}  // namespace testing_support
