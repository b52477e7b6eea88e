#include "support/PrivatePipeWire.h"

#include <alsa/asoundlib.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace corbelle::test {

namespace {

constexpr const char* kPipeWireConf = R"(context.properties = {
    core.daemon = true
    core.name = pipewire-0
    link.max-buffers = 16
    default.clock.rate = 48000
    support.dbus = false
    mem.allow-mlock = false
    log.level = 2
}
context.spa-libs = {
    audio.convert.* = audioconvert/libspa-audioconvert
    support.* = support/libspa-support
    audiotestsrc = audiotestsrc/libspa-audiotestsrc
}
context.modules = [
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-spa-node-factory }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-client-device }
    { name = libpipewire-module-access }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-link-factory }
    { name = libpipewire-module-session-manager }
]
context.objects = [
    { factory = spa-node-factory
      args = { factory.name = support.node.driver node.name = Dummy-Driver
               node.group = pipewire.dummy priority.driver = 20000 } }
    { factory = spa-node-factory
      args = { factory.name = support.node.driver node.name = Freewheel-Driver
               priority.driver = 19000 node.group = pipewire.freewheel node.freewheel = true } }
    { factory = adapter
      args = { factory.name = support.null-audio-sink node.name = corbelle_null
               node.description = "Private null sink" media.class = Audio/Sink
               audio.position = [ FL FR ] monitor.channel-volumes = true object.linger = true } }
    { factory = adapter
      args = { factory.name = audiotestsrc node.name = corbelle_sine
               node.description = "Private sine source" media.class = Audio/Source
               audio.position = [ FL FR ] object.linger = true } }
]
)";

constexpr const char* kPulseConf =
    R"(context.properties = { support.dbus = false mem.allow-mlock = false log.level = 2 }
context.spa-libs = {
    audio.convert.* = audioconvert/libspa-audioconvert
    support.* = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-protocol-pulse args = { } }
]
pulse.properties = { server.address = [ "unix:native" ] }
)";

constexpr const char* kWirePlumberConf = R"(context.properties = {
  log.level = 2
  wireplumber.script-engine = lua-scripting
  support.dbus = false
  mem.allow-mlock = false
}
context.spa-libs = {
  audio.convert.* = audioconvert/libspa-audioconvert
  support.* = support/libspa-support
}
context.modules = [
  { name = libpipewire-module-protocol-native }
  { name = libpipewire-module-client-node }
  { name = libpipewire-module-client-device }
  { name = libpipewire-module-adapter }
  { name = libpipewire-module-metadata }
  { name = libpipewire-module-session-manager }
]
wireplumber.components = [
  { name = libwireplumber-module-lua-scripting, type = module }
  { name = main.lua, type = config/lua }
  { name = policy.lua, type = config/lua }
]
)";

// Without a session bus the stock monitors and the portal make the session manager exit; this
// must sort before the stock 90-enable-all.lua.
constexpr const char* kNoBus = R"(alsa_monitor.enabled = false
v4l2_monitor.enabled = false
libcamera_monitor.enabled = false
default_access.properties["enable-flatpak-portal"] = false
)";

std::vector<char*> NullTerminated(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings)
    pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

bool Write(const std::string& path, const char* text) {
  std::ofstream out(path);
  out << text;
  return static_cast<bool>(out);
}

} // namespace

PrivatePipeWire::~PrivatePipeWire() { Stop(); }

bool PrivatePipeWire::Available() {
  for (const char* binary :
       {"/usr/bin/pipewire", "/usr/bin/wireplumber", "/usr/bin/pipewire-pulse"})
    if (access(binary, X_OK) != 0) return false;
  return true;
}

bool PrivatePipeWire::Start(std::string* error) {
  if (Running()) return true;
  std::string pattern = std::filesystem::temp_directory_path() / "corbelle-pipewire-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    if (error) *error = "cannot create a temporary directory";
    return false;
  }
  dir_ = pattern;
  if (!WriteFiles(error) ||
      !Spawn("pipewire", {"pipewire", "-c", dir_ + "/pipewire.conf"}, error) ||
      !WaitFor("the pipewire socket", "test -S " + dir_ + "/run/pipewire-0", 5000, error) ||
      !Spawn("wireplumber", {"wireplumber", "-c", dir_ + "/wireplumber.conf"}, error) ||
      !Spawn("pipewire-pulse", {"pipewire-pulse", "-c", dir_ + "/pipewire-pulse.conf"}, error) ||
      !WaitFor("the pulse socket", "test -S " + dir_ + "/run/pulse/native", 5000, error)) {
    Stop();
    return false;
  }
  SetEnvironment("PULSE_SERVER", "unix:" + dir_ + "/run/pulse/native");
  SetEnvironment("PULSE_CLIENTCONFIG", dir_ + "/client.conf");
  if (!WaitFor("the default source", "[ \"$(pactl get-default-source)\" = corbelle_sine ]", 15000,
               error)) {
    Stop();
    return false;
  }
  // ALSA reads its configuration once per process; the default device follows a running sound
  // server only if it reads it again now.
  snd_config_update_free_global();
  return true;
}

bool PrivatePipeWire::WriteFiles(std::string* error) {
  namespace fs = std::filesystem;
  fs::create_directories(dir_ + "/run");
  fs::permissions(dir_ + "/run", fs::perms::owner_all, fs::perm_options::replace);
  fs::create_directories(dir_ + "/config/wireplumber/main.lua.d");
  fs::create_directories(dir_ + "/state");
  if (!Write(dir_ + "/pipewire.conf", kPipeWireConf) ||
      !Write(dir_ + "/pipewire-pulse.conf", kPulseConf) ||
      !Write(dir_ + "/wireplumber.conf", kWirePlumberConf) ||
      !Write(dir_ + "/config/wireplumber/main.lua.d/60-corbelle-nobus.lua", kNoBus) ||
      !Write(dir_ + "/client.conf", "autospawn = no\n")) {
    if (error) *error = "cannot write the server's files in " + dir_;
    return false;
  }
  return true;
}

bool PrivatePipeWire::Spawn(const std::string& name, std::vector<std::string> args,
                            std::string* error) {
  const std::string log = dir_ + "/" + name + ".log";
  std::vector<std::string> env = {"HOME=" + dir_,
                                  "XDG_RUNTIME_DIR=" + dir_ + "/run",
                                  "PIPEWIRE_RUNTIME_DIR=" + dir_ + "/run",
                                  "XDG_CONFIG_HOME=" + dir_ + "/config",
                                  "XDG_STATE_HOME=" + dir_ + "/state",
                                  "PATH=/usr/bin:/bin"};
  const std::string binary = "/usr/bin/" + args[0];
  // Built before the fork: the child of a threaded process may only make async-signal-safe calls.
  std::vector<char*> argv = NullTerminated(args);
  std::vector<char*> envp = NullTerminated(env);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    if (error) *error = "fork failed";
    return false;
  }
  if (pid == 0) {
    // A test killed on a timeout must not leave its daemons running.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(126);
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
      dup2(fd, STDOUT_FILENO);
      dup2(fd, STDERR_FILENO);
    }
    execve(binary.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  pids_.emplace_back(name, pid);
  return true;
}

bool PrivatePipeWire::WaitFor(const std::string& what, const std::string& command, int timeoutMs,
                              std::string* error) const {
  const std::string quiet = "(" + command + ") >/dev/null 2>&1";
  for (int waited = 0; waited < timeoutMs; waited += 50) {
    for (const auto& [name, pid] : pids_) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        if (error) *error = name + " ended while waiting for " + what + "; logs:\n" + Log();
        return false;
      }
    }
    if (std::system(quiet.c_str()) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (error) *error = "timed out waiting for " + what + "; logs:\n" + Log();
  return false;
}

void PrivatePipeWire::Stop() {
  for (auto it = pids_.rbegin(); it != pids_.rend(); ++it) {
    const pid_t pid = it->second;
    kill(pid, SIGTERM);
    int status = 0;
    bool gone = false;
    for (int waited = 0; waited < 3000 && !gone; waited += 20) {
      gone = waitpid(pid, &status, WNOHANG) == pid;
      if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!gone) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
  }
  pids_.clear();
  RestoreEnvironment();
  if (!dir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    dir_.clear();
  }
}

void PrivatePipeWire::SetEnvironment(const std::string& name, const std::string& value) {
  if (!savedEnvironment_.contains(name)) {
    const char* old = std::getenv(name.c_str());
    savedEnvironment_[name] = old ? std::optional<std::string>(old) : std::nullopt;
  }
  setenv(name.c_str(), value.c_str(), 1);
}

void PrivatePipeWire::RestoreEnvironment() {
  for (const auto& [name, value] : savedEnvironment_) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  savedEnvironment_.clear();
}

std::string PrivatePipeWire::Log() const {
  std::ostringstream text;
  for (const char* name : {"pipewire", "wireplumber", "pipewire-pulse"}) {
    std::ifstream in(dir_ + "/" + name + ".log");
    text << "--- " << name << "\n" << in.rdbuf();
  }
  return text.str();
}

} // namespace corbelle::test
