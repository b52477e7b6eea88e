/*
 * The first request writes and starts a one-shot timer; requests while it runs only set waiting_,
 * which the timer's end or Flush clears with a single write.
 */
#include "app/CoalescedWrite.h"

#include <QTimer>

#include <utility>

namespace corbelle {

CoalescedWrite::CoalescedWrite(std::function<void()> write, int intervalMs, QObject* parent)
    : QObject(parent), write_(std::move(write)), timer_(new QTimer(this)) {
  timer_->setSingleShot(true);
  timer_->setInterval(intervalMs);
  connect(timer_, &QTimer::timeout, this, [this] { IntervalEnded(); });
}

void CoalescedWrite::Request() {
  if (timer_->isActive()) {
    waiting_ = true;
    return;
  }
  write_();
  timer_->start();
}

void CoalescedWrite::Flush() {
  if (!std::exchange(waiting_, false)) return;
  timer_->stop();
  write_();
}

void CoalescedWrite::IntervalEnded() {
  // With nothing waiting the timer stays stopped, so the next request writes at once.
  if (!std::exchange(waiting_, false)) return;
  write_();
  timer_->start();
}

} // namespace corbelle
