#pragma once

#include "support/ChildDaemon.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <sys/types.h>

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
    // Off: the server sends its clients what they record through the socket alone, whose
    // buffer then bounds what it keeps for a client that does not read.
    bool sharedMemory = true;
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
  void Kill() { daemon_.Stop(SIGKILL, std::chrono::milliseconds(0)); }

  bool Running() const { return daemon_.Running(); }
  pid_t Pid() const { return daemon_.Pid(); }
  int SineFrequency() const { return options_.sineFrequency; }
  const std::string& ServerAddress() const { return server_; }
  std::string Directory() const { return dir_ ? dir_->Path() : std::string(); }
  // Plays a file of raw 16-bit samples at the server's rate into the null sink, by a player
  // the caller holds (it ends with the file, or with the caller).
  bool Play(const std::string& file, int channels, ChildDaemon& player,
            std::string* error = nullptr) const;
  // The daemon's own log, for a failing test to show.
  std::string Log() const;

private:
  bool WriteFiles(std::string* error);
  bool Spawn(std::string* error);

  Options options_;
  std::optional<TempDir> dir_;
  std::string server_;
  ChildDaemon daemon_{"pulseaudio"};
  ScopedEnv environment_;
};

} // namespace corbelle::test
