#pragma once

#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

namespace corbelle::test {

// A daemon the test starts for itself: it gets only the environment given, writes its output to
// a log file and is ended by the kernel when the test process is killed first (a test over its
// time limit must not leave it running). Only its own process id is ever signalled.
class ChildDaemon {
public:
  explicit ChildDaemon(std::string name) : name_(std::move(name)) {}
  ~ChildDaemon() { Stop(); }
  ChildDaemon(const ChildDaemon&) = delete;
  ChildDaemon& operator=(const ChildDaemon&) = delete;

  // Runs the program at path with args (args[0] is its name) and env ("NAME=value").
  bool Start(const std::string& path, std::vector<std::string> args, std::vector<std::string> env,
             const std::string& log, std::string* error);
  // Sends signal and waits until it is gone; one that outlives grace gets SIGKILL.
  void Stop(int signal = SIGTERM, std::chrono::milliseconds grace = std::chrono::seconds(3));
  // Whether it has ended by itself; an ended daemon is reaped and no longer running.
  bool Ended();

  bool Running() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  const std::string& Name() const { return name_; }

  // Runs the shell command until it succeeds. False, with the reason in error, when the time is
  // up or one of the daemons ended on the way (it will never succeed then).
  static bool WaitUntil(const std::string& what, const std::string& command,
                        const std::vector<ChildDaemon*>& daemons, std::chrono::milliseconds limit,
                        std::string* error);

private:
  std::string name_;
  pid_t pid_ = -1;
};

} // namespace corbelle::test
