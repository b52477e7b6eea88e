#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

struct pa_mainloop;
struct pa_mainloop_api;
struct pollfd;

namespace corbelle::platform {

// A libpulse main loop on a thread of its own: the one thread of an open device. Like libpulse's
// threaded loop it runs every callback of the loop with its lock held, so another thread that
// holds the lock may call libpulse; unlike it, each time it is about to wait it runs an idle
// function that may let go of the lock while it hands what the callbacks gathered to code that
// takes locks of its own (a capture sink), and its waits end at a deadline. (libpulse's threaded
// loop holds its lock around every callback and has neither.)
class PulseLoop {
public:
  using Clock = std::chrono::steady_clock;
  using Lock = std::unique_lock<std::mutex>;
  // Runs with the lock held; it may let go of it for a while (unlock, then lock again).
  using Idle = std::function<void(Lock& lock)>;

  // Starts the thread; idle (which may be empty) runs on it between the loop's rounds.
  explicit PulseLoop(Idle idle = {});
  // Ends the thread, which finishes the idle function it may be in first.
  ~PulseLoop();
  PulseLoop(const PulseLoop&) = delete;
  PulseLoop& operator=(const PulseLoop&) = delete;

  pa_mainloop_api* Api() const { return api_; }
  // The loop's lock, for a thread other than the loop's own.
  Lock Locked() { return Lock(mutex_); }
  // With the lock held: waits until done() holds or the deadline passes; false at the deadline.
  bool WaitUntil(Lock& lock, Clock::time_point deadline, const std::function<bool()>& done);
  // From a callback of the loop: wakes the waits, which look at their conditions again.
  void Notify() { changed_.notify_all(); }
  // Ends the thread now; the loop's objects may then be freed from any one thread.
  void Stop();

private:
  static int Poll(pollfd* fds, unsigned long count, int timeout, void* self);
  void Run();

  Idle idle_;
  pa_mainloop* loop_ = nullptr;
  pa_mainloop_api* api_ = nullptr;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
};

} // namespace corbelle::platform
