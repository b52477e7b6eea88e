/*
 * Brings up three daemons in a temporary folder and points this process's environment at them.
 * Start copies the configuration, launches PipeWire, waits for its socket, then launches the two
 * daemons that are its clients, and returns once the default source is chosen. A step that fails
 * leads to Stop, which undoes what was done so far. The daemons and the player get an environment
 * built from the folder's paths, not the one set for this process.
 */
#include "support/PrivatePipeWire.h"

#include <alsa/asoundlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace corbelle::test {

PrivatePipeWire::~PrivatePipeWire() { Stop(); }

bool PrivatePipeWire::Available() {
  for (const char* binary :
       {"/usr/bin/pipewire", "/usr/bin/wireplumber", "/usr/bin/pipewire-pulse"})
    if (access(binary, X_OK) != 0) return false;
  return true;
}

bool PrivatePipeWire::Start(std::string* error) {
  if (Running()) return true;
  // Stop removes the folder but Kill leaves it, so a start after Kill replaces the old folder
  // here, and paths taken from Directory() before then no longer hold.
  dir_.emplace();
  const std::string dir = Directory();
  // The chain stops at the first failure. The PipeWire socket has to exist before the session
  // manager and the PulseAudio server start, as both connect to it.
  if (!WriteFiles(error) || !Spawn(pipewire_, "pipewire.conf", error) ||
      !WaitFor("the pipewire socket", "test -S " + dir + "/run/pipewire-0", std::chrono::seconds(5),
               error) ||
      !Spawn(wireplumber_, "wireplumber.conf", error) ||
      !Spawn(pulse_, "pipewire-pulse.conf", error) ||
      !WaitFor("the pulse socket", "test -S " + dir + "/run/pulse/native", std::chrono::seconds(5),
               error)) {
    Stop();
    return false;
  }
  environment_.Set("PIPEWIRE_RUNTIME_DIR", dir + "/run");
  environment_.Unset("PIPEWIRE_REMOTE");
  environment_.Set("PULSE_SERVER", "unix:" + dir + "/run/pulse/native");
  environment_.Set("PULSE_CLIENTCONFIG", dir + "/client.conf");
  // The command names no server, so PULSE_SERVER has to be set before this wait. The socket alone
  // would not do: it can exist before the session manager has picked a default, and a test
  // recording from the default source would then start too early.
  if (!WaitFor("the default source", "[ \"$(pactl get-default-source)\" = corbelle_sine ]",
               std::chrono::seconds(15), error)) {
    Stop();
    return false;
  }
  // ALSA reads its configuration once per process; the default device follows a running sound
  // server only if it reads it again now.
  snd_config_update_free_global();
  return true;
}

// The daemons' configurations are files shared with private-pipewire.sh; the runtime, state and
// session manager's folders are the server's own.
bool PrivatePipeWire::WriteFiles(std::string* error) {
  namespace fs = std::filesystem;
  const std::string dir = Directory();
  std::error_code failed;
  // Each later step runs only if failed is still clear, because a call that succeeds clears it and
  // would hide an earlier error from the message below.
  fs::copy(CORBELLE_PIPEWIRE_CONFIG, dir, fs::copy_options::recursive, failed);
  if (!failed) fs::create_directories(dir + "/run", failed);
  if (!failed)
    fs::permissions(dir + "/run", fs::perms::owner_all, fs::perm_options::replace, failed);
  if (!failed) fs::create_directories(dir + "/state", failed);
  if (failed) {
    if (error) *error = "cannot write the server's files in " + dir + ": " + failed.message();
    return false;
  }
  return true;
}

std::vector<std::string> PrivatePipeWire::Environment() const {
  const std::string dir = Directory();
  return {"HOME=" + dir,
          "XDG_RUNTIME_DIR=" + dir + "/run",
          "PIPEWIRE_RUNTIME_DIR=" + dir + "/run",
          "XDG_CONFIG_HOME=" + dir + "/config",
          "XDG_STATE_HOME=" + dir + "/state",
          "PATH=/usr/bin:/bin"};
}

bool PrivatePipeWire::Play(const std::string& file, int channels, ChildDaemon& player,
                           std::string* error) const {
  const std::string dir = Directory();
  std::vector<std::string> environment = Environment();
  // Environment() has no PulseAudio variables, so pacat is told here which server to play to.
  environment.push_back("PULSE_SERVER=unix:" + dir + "/run/pulse/native");
  environment.push_back("PULSE_CLIENTCONFIG=" + dir + "/client.conf");
  return player.Start("/usr/bin/pacat",
                      {"pacat", "--playback", "--raw", "--format=s16le",
                       "--rate=" + std::to_string(kRate), "--channels=" + std::to_string(channels),
                       "--device=corbelle_null", file},
                      environment, dir + "/player.log", error);
}

bool PrivatePipeWire::Spawn(ChildDaemon& daemon, const std::string& config, std::string* error) {
  const std::string dir = Directory();
  // The daemon's name serves as program file, first argument and log name; Log() builds the same
  // log path from it.
  return daemon.Start("/usr/bin/" + daemon.Name(), {daemon.Name(), "-c", dir + "/" + config},
                      Environment(), dir + "/" + daemon.Name() + ".log", error);
}

bool PrivatePipeWire::WaitFor(const std::string& what, const std::string& command,
                              std::chrono::milliseconds limit, std::string* error) {
  if (ChildDaemon::WaitUntil(what, command, {&pipewire_, &wireplumber_, &pulse_}, limit, error))
    return true;
  // The logs go into the message now because Start calls Stop after a failed wait, and that
  // removes the folder they are in.
  if (error) *error += "; logs:\n" + Log();
  return false;
}

void PrivatePipeWire::Stop() {
  pulse_.Stop();
  wireplumber_.Stop();
  pipewire_.Stop();
  environment_.Restore();
  // The folder goes last, after the daemons that keep their sockets, state and logs in it have
  // been stopped.
  dir_.reset();
}

std::string PrivatePipeWire::Log() const {
  std::ostringstream text;
  for (const ChildDaemon* daemon : {&pipewire_, &wireplumber_, &pulse_}) {
    std::ifstream in(Directory() + "/" + daemon->Name() + ".log");
    text << "--- " << daemon->Name() << "\n" << in.rdbuf();
  }
  return text.str();
}

} // namespace corbelle::test
