#include "platform/audio/wavein/PulseLoop.h"

#include <pulse/mainloop.h>

#include <poll.h>

namespace corbelle::platform {

PulseLoop::PulseLoop(Idle idle)
    : idle_(std::move(idle)), loop_(pa_mainloop_new()), api_(pa_mainloop_get_api(loop_)) {
  pa_mainloop_set_poll_func(loop_, &PulseLoop::Poll, this);
  thread_ = std::thread([this] { Run(); });
}

PulseLoop::~PulseLoop() {
  Stop();
  pa_mainloop_free(loop_);
}

void PulseLoop::Stop() {
  if (!thread_.joinable()) return;
  {
    Lock lock(mutex_);
    pa_mainloop_quit(loop_, 0);
  }
  thread_.join();
}

bool PulseLoop::WaitUntil(Lock& lock, Clock::time_point deadline,
                          const std::function<bool()>& done) {
  return changed_.wait_until(lock, deadline, done);
}

void PulseLoop::Run() {
  Lock lock(mutex_);
  int result = 0;
  pa_mainloop_run(loop_, &result);
}

// The loop calls this in place of poll() with the lock held (Run took it); the lock is let go
// for the wait, so other threads may call libpulse meanwhile (each call that changes what the
// loop waits for wakes it).
int PulseLoop::Poll(pollfd* fds, unsigned long count, int timeout, void* self) {
  auto* loop = static_cast<PulseLoop*>(self);
  Lock lock(loop->mutex_, std::adopt_lock);
  if (loop->idle_) loop->idle_(lock);
  if (lock.owns_lock()) lock.unlock();
  const int result = poll(fds, count, timeout);
  loop->mutex_.lock();
  return result;
}

} // namespace corbelle::platform
