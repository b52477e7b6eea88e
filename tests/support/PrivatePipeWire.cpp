#include "support/PrivatePipeWire.h"

#include <alsa/asoundlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace corbelle::test {

namespace {

const std::string kPipeWireConf = R"(context.properties = {
    core.daemon = true
    core.name = pipewire-0
    link.max-buffers = 16
    default.clock.rate = )" + std::to_string(PrivatePipeWire::kRate) +
                                  R"(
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

// The server's clients (its PulseAudio server, the session manager) reach it through the native
// protocol and convert on their side; each adds its own modules and settings to this.
std::string ClientConf(const std::string& properties, const std::string& modules,
                       const std::string& rest) {
  return "context.properties = {\n    support.dbus = false\n    mem.allow-mlock = false\n"
         "    log.level = 2\n" +
         properties + "}\n" + R"(context.spa-libs = {
    audio.convert.* = audioconvert/libspa-audioconvert
    support.* = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-metadata }
)" + modules +
         "]\n" + rest;
}

const std::string kPulseConf =
    ClientConf("", "    { name = libpipewire-module-protocol-pulse args = { } }\n",
               "pulse.properties = { server.address = [ \"unix:native\" ] }\n");

const std::string kWirePlumberConf =
    ClientConf("    wireplumber.script-engine = lua-scripting\n",
               "    { name = libpipewire-module-client-device }\n"
               "    { name = libpipewire-module-session-manager }\n",
               R"(wireplumber.components = [
    { name = libwireplumber-module-lua-scripting, type = module }
    { name = main.lua, type = config/lua }
    { name = policy.lua, type = config/lua }
]
)");

// Without a session bus the stock monitors and the portal make the session manager exit; this
// must sort before the stock 90-enable-all.lua.
constexpr const char* kNoBus = R"(alsa_monitor.enabled = false
v4l2_monitor.enabled = false
libcamera_monitor.enabled = false
default_access.properties["enable-flatpak-portal"] = false
)";

bool Write(const std::string& path, const std::string& text) {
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
  dir_.emplace();
  const std::string dir = Directory();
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

bool PrivatePipeWire::WriteFiles(std::string* error) {
  namespace fs = std::filesystem;
  const std::string dir = Directory();
  fs::create_directories(dir + "/run");
  fs::permissions(dir + "/run", fs::perms::owner_all, fs::perm_options::replace);
  fs::create_directories(dir + "/config/wireplumber/main.lua.d");
  fs::create_directories(dir + "/state");
  if (!Write(dir + "/pipewire.conf", kPipeWireConf) ||
      !Write(dir + "/pipewire-pulse.conf", kPulseConf) ||
      !Write(dir + "/wireplumber.conf", kWirePlumberConf) ||
      !Write(dir + "/config/wireplumber/main.lua.d/60-corbelle-nobus.lua", kNoBus) ||
      !Write(dir + "/client.conf", "autospawn = no\n")) {
    if (error) *error = "cannot write the server's files in " + dir;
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
  return daemon.Start("/usr/bin/" + daemon.Name(), {daemon.Name(), "-c", dir + "/" + config},
                      Environment(), dir + "/" + daemon.Name() + ".log", error);
}

bool PrivatePipeWire::WaitFor(const std::string& what, const std::string& command,
                              std::chrono::milliseconds limit, std::string* error) {
  if (ChildDaemon::WaitUntil(what, command, {&pipewire_, &wireplumber_, &pulse_}, limit, error))
    return true;
  if (error) *error += "; logs:\n" + Log();
  return false;
}

void PrivatePipeWire::Stop() {
  pulse_.Stop();
  wireplumber_.Stop();
  pipewire_.Stop();
  environment_.Restore();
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
