/*
 * Copies device and line names out of the input choice. Reading the lines of a device that is not
 * selected moves the selection, so LinesOf puts the old one back on both of its ways out.
 */
#include "app/InputLists.h"

namespace corbelle {

std::vector<std::string> InputLists::Devices() const {
  std::vector<std::string> names;
  for (std::int32_t i = 0; i < input_.DeviceCount(); ++i)
    names.push_back(input_.DeviceName(i));
  return names;
}

std::vector<std::string> InputLists::Lines() const {
  std::vector<std::string> names;
  for (std::int32_t i = 0; i < input_.MixerLineCount(); ++i) {
    const std::string padded = input_.MixerLineName(i);
    // Without a NUL, find gives npos and the name stays whole.
    names.push_back(padded.substr(0, padded.find('\0')));
  }
  return names;
}

std::vector<std::string> InputLists::LinesOf(std::int32_t device) const {
  const std::int32_t selected = input_.SelectedDevice();
  if (device == selected) return Lines();
  if (!input_.SelectDevice(device)) {
    input_.SelectDevice(selected);
    return {};
  }
  std::vector<std::string> lines = Lines();
  input_.SelectDevice(selected);
  return lines;
}

} // namespace corbelle
