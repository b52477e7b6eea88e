#include "platform/codecs/soundfile/VorbisChannelOrder.h"

#include <array>

namespace corbelle::platform {

namespace {

// WAV's channels by their mask's order (WavSampleRecord::ChannelMask): 3 FL FR FC; 5 FL FR FC BL
// BR; 6 FL FR FC LFE BL BR; 7 ... BL BR BC; 8 ... BL BR SL SR. The Vorbis I order of each count.
constexpr std::array<std::array<std::uint8_t, 8>, 8> kOrders = {{
    {0},
    {0, 1},
    {0, 2, 1},                // L C R
    {0, 1, 2, 3},             // FL FR RL RR
    {0, 2, 1, 3, 4},          // FL C FR RL RR
    {0, 2, 1, 4, 5, 3},       // FL C FR RL RR LFE
    {0, 2, 1, 4, 5, 6, 3},    // FL C FR SL SR RC LFE
    {0, 2, 1, 6, 7, 4, 5, 3}, // FL C FR SL SR RL RR LFE
}};

} // namespace

std::span<const std::uint8_t> VorbisChannelOrder::Of(std::uint16_t channels) {
  if (channels < 1 || channels > kOrders.size()) return {};
  return std::span(kOrders[channels - 1u]).first(channels);
}

} // namespace corbelle::platform
