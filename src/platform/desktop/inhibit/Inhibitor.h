#pragma once

#include <string>

namespace corbelle::platform {

// Asks the desktop not to suspend the machine or let it go idle, from Inhibit until Release: a
// long take must not end because nobody touched the keyboard. A desktop that cannot be asked is
// no reason not to record: Inhibit then says so and the recording goes on.
class Inhibitor {
public:
  virtual ~Inhibitor() = default;
  // True when a desktop service holds the request; a second Inhibit before Release changes
  // nothing.
  virtual bool Inhibit(const std::string& reason) = 0;
  // Ends the request; nothing when none is held.
  virtual void Release() = 0;
};

} // namespace corbelle::platform
