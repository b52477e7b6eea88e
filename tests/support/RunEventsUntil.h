#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

namespace corbelle::test {

// Runs the event loop, which delivers what other threads post (the capture thread's buffers), until
// done() or the time is up; false when the time ran out.
template <typename Done> bool RunEventsUntil(Done done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

} // namespace corbelle::test
