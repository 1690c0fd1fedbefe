#pragma once
// Waiting in tests while the window events go on being served.
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

namespace testing_support {

// Serves the events until `ok` holds, at most `ms` milliseconds.
inline bool WaitFor(const std::function<bool()>& ok, int ms = 10000) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    if (ok()) return true;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    usleep(10000);
  }
  return ok();
}

}  // namespace testing_support
