/*
 * Reads the take's channel count and the list of device channels to record, then makes the two
 * agree. The handlers Declare registers check each value as it is parsed and store it in pick or
 * in the shared count; Settle compares them once parsing is over, because either option may come
 * first. The handlers keep references to this object and to the count, so both must outlive the
 * parse.
 */
#include "options/ChannelOptions.h"

#include <algorithm>
#include <charconv>

namespace corbelle::options {

namespace {

// A device's channels a pick may name: far more than a take has, as an interface may have.
constexpr int kHighestChannel = 64;

} // namespace

std::optional<std::vector<std::int16_t>> ChannelOptions::ParsePick(std::string_view text) {
  std::vector<std::int16_t> pick;
  while (true) {
    // "3,4" gives the part "3", then "4", which fills the whole remaining text and ends the loop.
    // "3," leaves an empty part, which is refused.
    const std::string_view part = text.substr(0, text.find(','));
    int channel = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), channel);
    // Comparing end with the part's end refuses trailing characters, as in "3x", which from_chars
    // would read as 3.
    if (part.empty() || ec != std::errc{} || end != part.data() + part.size() || channel < 1 ||
        channel > kHighestChannel || std::find(pick.begin(), pick.end(), channel) != pick.end())
      return std::nullopt;
    pick.push_back(static_cast<std::int16_t>(channel));
    if (part.size() == text.size()) return pick;
    text.remove_prefix(part.size() + 1);
  }
}

void ChannelOptions::Declare(CommandLine& line, std::optional<std::int32_t>& channels) {
  line.Value({"--channels"}, "N",
             "the take's channels, " + kChannels.Text() +
                 " (--mono is 1, --stereo 2; an MP3 file holds 1 or 2)",
             [&channels](std::string_view, std::string_view value) -> std::string {
               const auto read = kChannels.Read(value);
               if (!read) return "takes " + kChannels.Expected();
               // The same count said twice passes, as in --mono --channels 1.
               if (channels && *channels != static_cast<std::int32_t>(*read))
                 return "says another count than --mono, --stereo or --channels before it";
               channels = static_cast<std::int32_t>(*read);
               return "";
             });
  line.Value({"--pick"}, "LIST",
             "the device's channels to record, from 1, one a take's channel (3,4); its "
             "first ones when not given",
             [this](std::string_view, std::string_view value) -> std::string {
               const auto read = ParsePick(value);
               if (!read)
                 return "takes channels from 1 to " + std::to_string(kHighestChannel) +
                        ", each once, with commas between (3,4)";
               // A later --pick replaces an earlier one whole.
               pick = *read;
               return "";
             });
}

std::string ChannelOptions::Settle(std::optional<std::int32_t>& channels) const {
  if (pick.empty()) return {};
  const auto picked = static_cast<std::int32_t>(pick.size());
  if (!channels) {
    // A pick may hold up to 64 different channels, so its size has to be checked before it becomes
    // the take's count.
    if (picked > static_cast<std::int32_t>(kChannels.max))
      return "--pick names more channels than a take has (" + kChannels.Text() + ")";
    channels = picked;
  }
  if (*channels != picked)
    return "--pick names " + std::to_string(picked) + " channels for a take of " +
           std::to_string(*channels);
  return {};
}

} // namespace corbelle::options
