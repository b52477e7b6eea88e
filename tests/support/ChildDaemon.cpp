/*
 * Starts a daemon with fork and execve, watches it with waitpid and ends it with a signal. pid_
 * ties the methods together: Start sets it, and Stop and Ended put it back to -1 once the process
 * is reaped. WaitUntil repeats a shell command and asks each daemon through Ended between tries,
 * so a crash ends the wait early.
 */
#include "support/ChildDaemon.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace corbelle::test {

namespace {

constexpr auto kReapPoll = std::chrono::milliseconds(20);
// Each try of a command starts a process or two; a loaded machine need not start fifty a second.
constexpr auto kCommandPoll = std::chrono::milliseconds(50);

// The pointers lead into the strings, which must stay unchanged until execve has read them. The
// null at the end is how execve finds the end of the list.
std::vector<char*> NullTerminated(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings)
    pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

} // namespace

bool ChildDaemon::Start(const std::string& path, std::vector<std::string> args,
                        std::vector<std::string> env, const std::string& log, std::string* error) {
  // Built before the fork: the child of a threaded process may only make async-signal-safe calls.
  std::vector<char*> argv = NullTerminated(args);
  std::vector<char*> envp = NullTerminated(env);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    if (error) *error = "cannot start " + name_ + ": fork failed";
    return false;
  }
  if (pid == 0) {
    // The setting survives execve. Linux ties it to the thread that forked, so that thread should
    // last as long as the daemon.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(126); // the test ended before the line above took effect
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
      dup2(fd, STDOUT_FILENO);
      dup2(fd, STDERR_FILENO);
    }
    execve(path.c_str(), argv.data(), envp.data());
    // Reached only when execve fails. Start has returned true by then, so the failure shows
    // through Ended.
    _exit(127);
  }
  pid_ = pid;
  return true;
}

void ChildDaemon::Stop(int signal, std::chrono::milliseconds grace) {
  if (pid_ <= 0) return;
  kill(pid_, signal);
  const auto deadline = std::chrono::steady_clock::now() + grace;
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) != pid_) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(kReapPoll);
  }
  // The kernel may give a reaped id to another process, which a second Stop must not signal.
  pid_ = -1;
}

bool ChildDaemon::Ended() {
  int status = 0;
  if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) != pid_) return false;
  pid_ = -1;
  return true;
}

bool ChildDaemon::WaitUntil(const std::string& what, const std::string& command,
                            const std::vector<ChildDaemon*>& daemons,
                            std::chrono::milliseconds limit, std::string* error) {
  // The parentheses make the redirection cover the whole command, even several joined ones.
  const std::string quiet = "(" + command + ") >/dev/null 2>&1";
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    for (ChildDaemon* daemon : daemons) {
      if (daemon->Ended()) {
        if (error) *error = daemon->Name() + " ended while waiting for " + what;
        return false;
      }
    }
    if (std::system(quiet.c_str()) == 0) return true;
    std::this_thread::sleep_for(kCommandPoll);
  }
  if (error) *error = "timed out waiting for " + what;
  return false;
}

} // namespace corbelle::test
