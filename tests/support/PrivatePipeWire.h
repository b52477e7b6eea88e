#pragma once

#include "support/ChildDaemon.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <optional>
#include <string>
#include <vector>

namespace corbelle::test {

// A PipeWire server of the test's own, as current desktops run one: pipewire, its session
// manager and its PulseAudio server, each with a private configuration and runtime directory,
// needing neither a session bus nor a sound card. It has a null sink "corbelle_null" and a sine
// source "corbelle_sine", which is the default source. While it runs, this process's environment
// points the sound server clients (PipeWire's, PulseAudio's and so ALSA's pulse device) at it. Only
// the daemons it started are ever signalled.
class PrivatePipeWire {
public:
  // The graph's clock: a stream at this rate is not resampled.
  static constexpr int kRate = 48000;

  PrivatePipeWire() = default;
  ~PrivatePipeWire();
  PrivatePipeWire(const PrivatePipeWire&) = delete;
  PrivatePipeWire& operator=(const PrivatePipeWire&) = delete;

  // False when pipewire, wireplumber or pipewire-pulse is not installed.
  static bool Available();
  // Starts the daemons and waits until the session manager chose the default source.
  bool Start(std::string* error = nullptr);
  // SIGTERM in reverse order, then SIGKILL if one lingers; restores the environment.
  void Stop();

  // Ends the PipeWire daemon at once, as a server that vanishes under its clients.
  void Kill() { pipewire_.Stop(SIGKILL, std::chrono::milliseconds(0)); }

  bool Running() const { return pipewire_.Running(); }
  pid_t Pid() const { return pipewire_.Pid(); }
  std::string Directory() const { return dir_ ? dir_->Path() : std::string(); }
  // Plays a file of raw 16-bit samples at kRate into the null sink, by a player of the server's
  // PulseAudio side that the caller holds (it ends with the file, or with the caller).
  bool Play(const std::string& file, int channels, ChildDaemon& player,
            std::string* error = nullptr) const;
  std::string Log() const;

private:
  // The whole environment of a program started for the server.
  std::vector<std::string> Environment() const;
  bool WriteFiles(std::string* error);
  bool Spawn(ChildDaemon& daemon, const std::string& config, std::string* error);
  bool WaitFor(const std::string& what, const std::string& command, std::chrono::milliseconds limit,
               std::string* error);

  std::optional<TempDir> dir_;
  ChildDaemon pipewire_{"pipewire"};
  ChildDaemon wireplumber_{"wireplumber"};
  ChildDaemon pulse_{"pipewire-pulse"};
  ScopedEnv environment_;
};

} // namespace corbelle::test
