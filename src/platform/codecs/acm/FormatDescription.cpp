/*
 * Composes a format's display text from its parts, with Sampled joining Rate, the bit depth and
 * Channels by single spaces.
 */
#include "platform/codecs/acm/FormatDescription.h"

#include <array>
#include <charconv>

namespace corbelle::platform {

std::string FormatDescription::Rate(std::uint32_t samplesPerSec) {
  std::array<char, 32> text{};
  // Shortest form that reads back as the same value: 44100 Hz is "44.1", never "44.100".
  const auto end = std::to_chars(text.data(), text.data() + text.size(), samplesPerSec / 1000.0);
  // to_chars writes no terminating NUL, so the text's length comes from its end pointer; 11025
  // gives "11.025 kHz".
  return std::string(text.data(), end.ptr) + " kHz";
}

std::string FormatDescription::Channels(std::uint16_t channels) {
  if (channels == 1) return "Mono";
  if (channels == 2) return "Stereo";
  return std::to_string(channels) + " Channels";
}

std::string FormatDescription::Sampled(std::uint32_t samplesPerSec, std::uint16_t bits,
                                       std::uint16_t channels) {
  return Rate(samplesPerSec) + " " + std::to_string(bits) + " Bit " + Channels(channels);
}

} // namespace corbelle::platform
