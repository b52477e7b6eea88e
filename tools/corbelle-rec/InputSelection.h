#pragma once

#include "capture/InputChoice.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corbelle::rec {

// The command line's way to the window's device and line lists: a device by its index or its
// name, a line by its name, and the lists themselves as text.
class InputSelection {
public:
  explicit InputSelection(InputChoice& input) : input_(input) {}

  // Scans the devices; the list keeps its order until the next scan.
  void Refresh() { input_.RefreshDevices(); }
  // An index of the list ("0"), or a name: exactly one, or else the one name that contains the
  // text, in any case. Nothing, with error set, when no device or more than one fits.
  std::optional<std::int32_t> FindDevice(const std::string& text, std::string& error) const;
  // A line of the selected device by its name, as FindDevice finds a name.
  std::optional<std::int32_t> FindLine(const std::string& text, std::string& error) const;
  // Each device's index and name, and under it the device's input lines, the one it records
  // from marked with '*'. Selects each device in turn to read its lines.
  std::string List();

  // The names as the window's lists show them.
  std::vector<std::string> DeviceNames() const;
  std::vector<std::string> LineNames() const;

private:
  InputChoice& input_;
};

} // namespace corbelle::rec
