#pragma once

#include "options/CommandLine.h"
#include "options/OptionRange.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corbelle::options {

// --channels N and --pick LIST of a program that records: how many channels the take has and
// which of the device's it records. --channels writes the same choice --mono and --stereo do.
struct ChannelOptions {
  static constexpr OptionRange kChannels{1, 8, "", true};

  std::vector<std::int16_t> pick; // the device's channels from 1; empty: the first ones

  // Declares both; channels is the shared count (EffectOptions::channels).
  void Declare(CommandLine& line, std::optional<std::int32_t>& channels);
  // After parsing: a pick alone gives the count; a count and a pick that disagree are refused.
  std::string Settle(std::optional<std::int32_t>& channels) const;
  // "3,4": the channels once each, from 1; nothing for anything else.
  static std::optional<std::vector<std::int16_t>> ParsePick(std::string_view text);
};

} // namespace corbelle::options
