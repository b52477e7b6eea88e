/*
 * Turns the text a user gives for a device or an input line into an index of the lists that the
 * input reports, and prints those lists. Device text is tried as a number first and then as a
 * name; line text is only ever a name, and both name searches share one matcher. Lines are those
 * of the device selected at the moment, so a device has to be selected before a line is looked up.
 * List selects the devices one after another and does not put the earlier selection back.
 */
#include "corbelle-rec/InputSelection.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace corbelle::rec {

namespace {

std::string Lower(std::string text) {
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
  // plain char holding a non-ASCII byte can be.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::optional<std::int32_t> Index(const std::string& text) {
  std::int32_t index = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), index);
  // The whole text must be the number: "2" gives 2, while "2x", an empty text or a number too big
  // for 32 bits gives nothing and is then searched as a name. "-1" does parse, so the caller
  // checks the range.
  if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return index;
}

// what: "device" or "line", for the messages.
std::optional<std::int32_t> FindName(const std::vector<std::string>& names, const std::string& text,
                                     const char* what, std::string& error) {
  // An exact name wins before parts are tried, so "Mic" can still be chosen beside "Mic Boost". Of
  // two equal names the first is taken.
  const auto exact = std::find(names.begin(), names.end(), text);
  if (exact != names.end()) return static_cast<std::int32_t>(exact - names.begin());
  std::vector<std::int32_t> found;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (Lower(names[i]).find(Lower(text)) != std::string::npos)
      found.push_back(static_cast<std::int32_t>(i));
  if (found.size() == 1) return found.front();
  if (found.empty()) {
    error = std::string("no ") + what + " named '" + text + "' (see --list-devices)";
    return std::nullopt;
  }
  // Every match is listed, so that the user can see which longer text would single one out.
  error = "'" + text + "' fits more than one " + what + ":";
  for (const auto i : found)
    error += " '" + names[static_cast<std::size_t>(i)] + "'";
  return std::nullopt;
}

} // namespace

std::vector<std::string> InputSelection::DeviceNames() const {
  std::vector<std::string> names;
  for (std::int32_t i = 0; i < input_.DeviceCount(); ++i)
    names.push_back(input_.DeviceName(i));
  return names;
}

std::vector<std::string> InputSelection::LineNames() const {
  std::vector<std::string> names;
  for (std::int32_t i = 0; i < input_.MixerLineCount(); ++i) {
    const std::string padded = input_.MixerLineName(i);
    // Keeps what stands before the first NUL; a name without one stays whole, since find then
    // gives npos. With the padding left on, an exact comparison in FindName would fail.
    names.push_back(padded.substr(0, padded.find('\0')));
  }
  return names;
}

std::optional<std::int32_t> InputSelection::FindDevice(const std::string& text,
                                                       std::string& error) const {
  const std::int32_t count = input_.DeviceCount();
  if (const auto index = Index(text)) {
    // A text that is a number never falls back to the name search: with 3 devices, "7" is refused
    // with "0 to 2" even if some name contains a 7.
    if (*index >= 0 && *index < count) return index;
    error = "no device " + text +
            (count > 0 ? " (the devices are 0 to " + std::to_string(count - 1) + ")"
                       : " (no device found)");
    return std::nullopt;
  }
  return FindName(DeviceNames(), text, "device", error);
}

std::optional<std::int32_t> InputSelection::FindLine(const std::string& text,
                                                     std::string& error) const {
  return FindName(LineNames(), text, "line", error);
}

namespace {

// "   (4 channels: Front Left, Front Right, Rear Left, Rear Right)", for a take's --pick.
std::string ChannelsText(const std::vector<std::string>& names) {
  if (names.empty()) return {};
  std::string text =
      "   (" + std::to_string(names.size()) + (names.size() == 1 ? " channel: " : " channels: ");
  for (std::size_t c = 0; c < names.size(); ++c)
    text += (c == 0 ? "" : ", ") + names[c];
  return text + ")\n";
}

} // namespace

std::string InputSelection::List() {
  std::string text;
  const auto devices = DeviceNames();
  for (std::size_t i = 0; i < devices.size(); ++i) {
    text += std::to_string(i) + "  " + devices[i] + "\n";
    // Channel names, lines and the marked line are read after this selection because they are
    // asked for without a device index. A device that cannot be selected keeps its entry, so the
    // printed numbers still match the indexes FindDevice takes.
    if (!input_.SelectDevice(static_cast<std::int32_t>(i))) {
      text += "     (its input lines cannot be read)\n";
      continue;
    }
    text += ChannelsText(input_.ChannelNames());
    const auto lines = LineNames();
    const std::int32_t selected = input_.SelectedMixerLine();
    for (std::size_t l = 0; l < lines.size(); ++l)
      text += std::string(static_cast<std::int32_t>(l) == selected ? "   * " : "     ") + lines[l] +
              "\n";
  }
  return text;
}

} // namespace corbelle::rec
