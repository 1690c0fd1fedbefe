#pragma once
// The next modal window a step of a test brings up, met while the step
// still waits on it.
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace testing_support {

// Runs `act` on the next modal window that `open` brings up, once it is
// shown, then closes it as Escape does unless `act` ended it (an answer
// given); false when none came.
inline bool OnNextModal(const std::function<void()>& open, const std::function<void(QWidget*)>& act) {
  QPointer<QWidget> before = QApplication::activeModalWidget();
  bool ran = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QPointer<QWidget> m = QApplication::activeModalWidget();
    if (!m || m == before || !m->isVisible()) return;
    poll.stop();
    ran = true;
    act(m);
    if (!m || !m->isVisible()) return;
    if (auto* d = qobject_cast<QDialog*>(m.data()))
      d->reject();
    else
      m->close();
  });
  poll.start(20);
  open();
  poll.stop();
  return ran;
}

}  // namespace testing_support
