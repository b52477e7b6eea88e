#include "platform/audio/wavein/PipeWireSocket.h"

#include <sys/stat.h>

#include <cstdlib>

namespace corbelle::platform {

namespace {

constexpr const char* kDefaultRemote = "pipewire-0";
constexpr const char* kSystemDir = "/run/pipewire";

std::optional<std::string> NonEmpty(const PipeWireSocket::Environment& environment,
                                    const char* name) {
  auto value = environment(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}

std::optional<std::string> ProcessEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

bool Exists(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0;
}

} // namespace

std::vector<std::string> PipeWireSocket::Paths(const Environment& environment) {
  const std::string remote = NonEmpty(environment, "PIPEWIRE_REMOTE").value_or(kDefaultRemote);
  if (remote.front() == '[') return {};
  if (remote.front() == '/') return {remote};
  std::vector<std::string> paths;
  // The library takes the first of these that is set, empty or not.
  for (const char* name : {"PIPEWIRE_RUNTIME_DIR", "XDG_RUNTIME_DIR", "USERPROFILE"}) {
    if (const auto directory = environment(name)) {
      paths.push_back(*directory + "/" + remote);
      break;
    }
  }
  paths.push_back(std::string(kSystemDir) + "/" + remote);
  return paths;
}

bool PipeWireSocket::MayBeThere() {
  const std::vector<std::string> paths = Paths(&ProcessEnvironment);
  if (paths.empty()) return true;
  for (const std::string& path : paths)
    if (Exists(path)) return true;
  return false;
}

} // namespace corbelle::platform
