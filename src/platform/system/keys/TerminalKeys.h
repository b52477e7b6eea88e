#pragma once

#include <functional>

namespace corbelle::platform {

// The keys a person presses on the program's terminal (its standard input), one at a time as
// they come, without Enter and without their echo, on the thread that runs the event loop. The
// terminal's own keys (Ctrl+C, Ctrl+Z) keep their signals. Without a terminal there are none.
class TerminalKeys {
public:
  using Handler = std::function<void(char key)>;

  virtual ~TerminalKeys() = default;
  // False when standard input is no terminal, or it cannot be read key by key; nothing is
  // changed then. The terminal is as it was once the watch ends.
  virtual bool Watch(Handler handler) = 0;
};

} // namespace corbelle::platform
