/*
 * Checks a choice of device channels, keeps it in one normal form, and turns it into channel
 * numbers and names. Of does the checking, and WithCount passes its result back through it. An
 * empty pick stands for channels 1 to count, which DeviceChannel works out from the index, so
 * Names needs no separate case for it.
 */
#include "settings/RememberedChannels.h"

namespace corbelle {

std::optional<RememberedChannels> RememberedChannels::Of(std::int64_t count,
                                                         const std::vector<std::int64_t>& pick) {
  if (count < 1 || count > kMaxCount) return std::nullopt;
  if (!pick.empty() && pick.size() != static_cast<std::size_t>(count)) return std::nullopt;
  RememberedChannels channels;
  channels.count = static_cast<std::int16_t>(count);
  bool first = true;
  for (std::size_t i = 0; i < pick.size(); ++i) {
    if (pick[i] < 1 || pick[i] > kMaxDeviceChannel) return std::nullopt;
    channels.pick.push_back(static_cast<std::int16_t>(pick[i]));
    // Stays true only while the pick runs 1, 2, 3 and so on: {1, 2} is stored empty and equals a
    // choice made without a pick, while {2, 1} is kept.
    first = first && pick[i] == static_cast<std::int64_t>(i + 1);
  }
  if (first) channels.pick.clear();
  return channels;
}

std::vector<std::string> RememberedChannels::Offered(std::vector<std::string> deviceNames) {
  if (!deviceNames.empty()) return deviceNames;
  std::vector<std::string> numbered;
  for (int c = 1; c <= kMaxCount; ++c)
    numbered.push_back("Channel " + std::to_string(c));
  return numbered;
}

std::int16_t RememberedChannels::DeviceChannel(std::size_t i) const {
  return i < pick.size() ? pick[i] : static_cast<std::int16_t>(i + 1);
}

std::vector<std::string>
RememberedChannels::Names(const std::vector<std::string>& deviceNames) const {
  const std::vector<std::string> offered = Offered(deviceNames);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
    const auto channel = static_cast<std::size_t>(DeviceChannel(i));
    names.push_back(channel <= offered.size() ? offered[channel - 1]
                                              : "Channel " + std::to_string(channel));
  }
  return names;
}

RememberedChannels
RememberedChannels::WithCount(std::int16_t newCount,
                              const std::vector<std::string>& deviceNames) const {
  std::vector<std::int64_t> picked;
  if (!pick.empty()) {
    const auto wrap = static_cast<std::int64_t>(Offered(deviceNames).size());
    // The first pass copies from the non-empty pick, so back() has a value to continue from. With
    // 8 offered, {7} grown to 3 gives 7, 8, 1.
    for (std::size_t i = 0; i < static_cast<std::size_t>(newCount); ++i)
      picked.push_back(i < pick.size() ? pick[i] : picked.back() % wrap + 1);
  }
  // A count that Of refuses gives the default two channels.
  return Of(newCount, picked).value_or(RememberedChannels{});
}

} // namespace corbelle
