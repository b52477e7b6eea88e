#pragma once

#include <QObject>

#include <functional>

class QTimer;

namespace corbelle {

// Writes at once when asked, then at most once in each interval after it: the asks that come
// within an interval are one write at its end. A slider dragged through many values is one write
// a second rather than one a value, and the last value is always written.
class CoalescedWrite final : public QObject {
public:
  CoalescedWrite(std::function<void()> write, int intervalMs, QObject* parent = nullptr);

  void Request();
  // A write still waiting for its interval is done now.
  void Flush();

private:
  void IntervalEnded();

  std::function<void()> write_;
  QTimer* timer_;
  bool waiting_ = false;
};

} // namespace corbelle
