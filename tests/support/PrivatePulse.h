#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>

namespace corbelle::test {

// A PulseAudio daemon of the test's own: its own runtime directory, a null sink and a sine
// source of a known frequency as the default source. While it runs, this process's environment
// points the sound server clients (and so ALSA's pulse device) at it. Only the daemon it started
// is ever signalled.
class PrivatePulse {
public:
  struct Options {
    int sineFrequency = 440;
    int rate = 44100;
  };

  PrivatePulse() : PrivatePulse(Options{}) {}
  explicit PrivatePulse(Options options);
  ~PrivatePulse();
  PrivatePulse(const PrivatePulse&) = delete;
  PrivatePulse& operator=(const PrivatePulse&) = delete;

  // Starts the daemon and waits until it answers; false (with the reason) when it does not.
  bool Start(std::string* error = nullptr);
  // SIGTERM, then SIGKILL if it lingers; restores the environment and removes the directory.
  void Stop();
  // Ends the daemon at once, as a sound server that vanishes under its clients.
  void Kill();

  bool Running() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  int SineFrequency() const { return options_.sineFrequency; }
  const std::string& ServerAddress() const { return server_; }
  const std::string& Directory() const { return dir_; }
  // The daemon's own log, for a failing test to show.
  std::string Log() const;

private:
  bool WriteFiles(std::string* error);
  bool Spawn(std::string* error);
  bool WaitUntilAnswering() const;
  void SetEnvironment(const std::string& name, const std::string& value);
  void RestoreEnvironment();
  void Reap(int signal, int graceMs);

  Options options_;
  std::string dir_;
  std::string server_;
  pid_t pid_ = -1;
  std::map<std::string, std::optional<std::string>> savedEnvironment_;
};

} // namespace corbelle::test
