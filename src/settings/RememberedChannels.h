#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corbelle {

// The channels the window's takes record: how many, and which of the device's channels each one
// records (inputs 3 and 4 of an interface), counted from 1. No pick records the device's first
// channels, as a take always has.
struct RememberedChannels {
  static constexpr std::int16_t kMaxCount = 8;
  // Beyond the channels of any device a take picks from.
  static constexpr std::int16_t kMaxDeviceChannel = 64;

  std::int16_t count = 2;
  std::vector<std::int16_t> pick;

  // The choice of that many channels with that pick, which must name as many channels as count,
  // each from 1 to kMaxDeviceChannel (else none); a pick of the first channels is no pick.
  static std::optional<RememberedChannels> Of(std::int64_t count,
                                              const std::vector<std::int64_t>& pick);
  // The device's channels a take picks from, by name: the device's own names, or "Channel 1" to
  // "Channel 8" where it gives none.
  static std::vector<std::string> Offered(std::vector<std::string> deviceNames);
  // The device's channel that take channel i (from 0) records, counted from 1.
  std::int16_t DeviceChannel(std::size_t i) const;
  // The take channels' names: the offered names of the channels picked ("Front Left"), and
  // "Channel N" for a device channel beyond them.
  std::vector<std::string> Names(const std::vector<std::string>& deviceNames) const;
  // The same pick for another count: it keeps its first channels, and a channel added records
  // the offered channel after the last one, the first after the last offered.
  RememberedChannels WithCount(std::int16_t newCount,
                               const std::vector<std::string>& deviceNames) const;

  bool operator==(const RememberedChannels&) const = default;
};

} // namespace corbelle
