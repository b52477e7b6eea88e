#pragma once

#include "capture/InputChoice.h"

#include <cstdint>
#include <string>
#include <vector>

namespace corbelle {

// The device and line lists as the window shows them, for the main window's boxes and the Inputs
// dialog's: the devices of the last scan, and the lines of any of them by name. Reading another
// device's lines selects it for the moment of the reading and then the device selected before
// again; no line is chosen on either, so neither the mixer's nor the take's choice moves.
class InputLists {
public:
  explicit InputLists(InputChoice& input) : input_(input) {}

  std::vector<std::string> Devices() const;
  // The selected device's lines, each up to its first NUL.
  std::vector<std::string> Lines() const;
  // That device's lines; none where it cannot be selected.
  std::vector<std::string> LinesOf(std::int32_t device) const;

private:
  InputChoice& input_;
};

} // namespace corbelle
