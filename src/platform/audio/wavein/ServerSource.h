#pragma once

#include <mutex>
#include <string>

namespace corbelle::platform {

// The sound server's source that a capture of the server's device records: the line chosen in
// the mixer, shared by the mixer (which sets it) and the capture backends (which open it). Empty
// means the server's default source. Choosing one never changes the desktop's default.
class ServerSource {
public:
  struct Choice {
    std::string name;      // the server's name of the source ("alsa_input.usb-...")
    std::string monitorOf; // for the monitor of an output: that output's name; else empty
    bool operator==(const Choice&) const = default;
  };

  Choice Get() const {
    std::lock_guard lock(mutex_);
    return choice_;
  }
  void Set(Choice choice) {
    std::lock_guard lock(mutex_);
    choice_ = std::move(choice);
  }

private:
  mutable std::mutex mutex_;
  Choice choice_;
};

} // namespace corbelle::platform
