#pragma once

#include <cstdint>
#include <span>

namespace corbelle::platform {

// Ogg Vorbis and Ogg Opus (mapping family 1) lay out 3 to 8 channels in the Vorbis order (FL C FR
// for three, 5.1 as FL C FR RL RR LFE), a take in WAV's (FL FR FC LFE BL BR ...). Neither
// libvorbis nor libsndfile's Opus writer reorders, so the writers do, or a reader would play the
// centre on the right.
class VorbisChannelOrder {
public:
  // For each channel of the file, the take's channel it carries; channels past 8 keep theirs.
  static std::span<const std::uint8_t> Of(std::uint16_t channels);
};

} // namespace corbelle::platform
