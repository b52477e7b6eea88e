#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corbelle::platform {

// Where libpipewire looks for its daemon's socket, so that a scan with no socket in any of those
// places answers at once, before the library loads its modules and builds a client for nothing.
// The places follow the library's own order: PIPEWIRE_REMOTE (or "pipewire-0"), as a path when
// absolute, else in PIPEWIRE_RUNTIME_DIR, XDG_RUNTIME_DIR or USERPROFILE (the first set), then in
// /run/pipewire.
class PipeWireSocket {
public:
  using Environment = std::function<std::optional<std::string>(const char* name)>;

  // The paths tried, in order; none when the remote is one this cannot read (a list of names
  // in a later libpipewire), which the caller then treats as maybe there.
  static std::vector<std::string> Paths(const Environment& environment);
  // False only when none of the paths of the process's environment exists; a path that exists
  // but answers nothing is for the connection to find out.
  static bool MayBeThere();
};

} // namespace corbelle::platform
