/*
 * Runs one PulseAudio daemon from a script written into a temporary folder, with this process's
 * environment pointed at it. Start writes the files, launches the daemon, sets the variables and
 * waits until pactl gets an answer; a failure on the way ends in Stop. Clients reach the daemon
 * through server_, a socket path in that folder, so the address changes with the folder. Stop
 * leaves server_ as it was, and the next Start that has to launch a daemon overwrites it.
 */
#include "support/PrivatePulse.h"

#include <alsa/asoundlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace corbelle::test {

PrivatePulse::PrivatePulse(Options options) : options_(options) {}

PrivatePulse::~PrivatePulse() { Stop(); }

bool PrivatePulse::Start(std::string* error) {
  if (Running()) return true;
  dir_.emplace();
  server_ = "unix:" + Directory() + "/native";
  if (!WriteFiles(error) || !Spawn(error)) {
    Stop();
    return false;
  }
  environment_.Set("PULSE_SERVER", server_);
  environment_.Set("PULSE_CLIENTCONFIG", Directory() + "/client.conf");
  environment_.Set("PULSE_COOKIE", Directory() + "/cookie");
  // PipeWire comes first among the capture backends: a desktop's own daemon must not be found
  // in the place of this server.
  environment_.Set("PIPEWIRE_RUNTIME_DIR", Directory() + "/runtime");
  environment_.Unset("PIPEWIRE_REMOTE");
  // An answer to pactl shows more than a socket file would: the daemon is serving requests by
  // then.
  if (!ChildDaemon::WaitUntil("the daemon to answer", "pactl --server=" + server_ + " info",
                              {&daemon_}, std::chrono::seconds(15), error)) {
    // Stop removes the folder with daemon.log in it, so the log has to be copied into the message
    // first.
    if (error) *error += "; its log:\n" + Log();
    Stop();
    return false;
  }
  // ALSA reads its configuration once per process; the default device follows a running sound
  // server only if it reads it again now.
  snd_config_update_free_global();
  return true;
}

bool PrivatePulse::WriteFiles(std::string* error) {
  const std::string dir = Directory();
  std::filesystem::create_directories(dir + "/home");
  std::filesystem::create_directories(dir + "/runtime");
  std::ofstream script(dir + "/daemon.pa");
  // The daemon runs these lines in order. The socket module comes last, so a client that can
  // connect already finds the sink, the source and both defaults. Anonymous access lets it in
  // without a matching cookie.
  script << "load-module module-null-sink sink_name=corbelle_null\n"
         << "load-module module-sine-source source_name=corbelle_sine frequency="
         << options_.sineFrequency << " rate=" << options_.rate << "\n"
         << "set-default-source corbelle_sine\n"
         << "set-default-sink corbelle_null\n"
         << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << dir
         << "/native\n";
  std::ofstream client(dir + "/client.conf");
  // Without this a client library may start a daemon of its own when it finds none, which would
  // upset a test that has ended this one with Kill.
  client << "autospawn = no\n";
  if (!options_.sharedMemory) client << "enable-shm = no\n";
  if (!script || !client) {
    if (error) *error = "cannot write the daemon's files in " + dir;
    return false;
  }
  return true;
}

bool PrivatePulse::Spawn(std::string* error) {
  const std::string dir = Directory();
  // With -n the system's startup script is skipped and only the one given by -F runs. Staying in
  // the foreground keeps the daemon the very process that was started, so Pid() and the signals in
  // Stop and Kill concern it. The idle time of -1 keeps it alive while no client is connected, and
  // --disallow-exit keeps clients from ending it.
  return daemon_.Start(
      "/usr/bin/pulseaudio",
      {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
       "--use-pid-file=no", "--log-target=stderr", "-F", dir + "/daemon.pa"},
      {"HOME=" + dir + "/home", "XDG_RUNTIME_DIR=" + dir + "/runtime",
       "XDG_CONFIG_HOME=" + dir + "/home", "PULSE_RUNTIME_PATH=" + dir + "/runtime",
       "PULSE_STATE_PATH=" + dir + "/home", "PATH=/usr/bin:/bin"},
      dir + "/daemon.log", error);
}

bool PrivatePulse::Play(const std::string& file, int channels, ChildDaemon& player,
                        std::string* error) const {
  const std::string dir = Directory();
  return player.Start(
      "/usr/bin/pacat",
      {"pacat", "--playback", "--raw", "--format=s16le", "--rate=" + std::to_string(options_.rate),
       "--channels=" + std::to_string(channels), "--device=corbelle_null", file},
      {"PULSE_SERVER=" + server_, "PULSE_CLIENTCONFIG=" + dir + "/client.conf",
       "PULSE_COOKIE=" + dir + "/cookie", "HOME=" + dir + "/home", "PATH=/usr/bin:/bin"},
      dir + "/player.log", error);
}

void PrivatePulse::Stop() {
  // The daemon is stopped before its folder is removed, as its home, runtime files and log are in
  // there.
  daemon_.Stop();
  environment_.Restore();
  dir_.reset();
}

std::string PrivatePulse::Log() const {
  // The log is read from the folder, so it has to be asked for before Stop.
  std::ifstream in(Directory() + "/daemon.log");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

} // namespace corbelle::test
