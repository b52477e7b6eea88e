#pragma once

#include <cstdint>
#include <string>

namespace corbelle::platform {

// The words the format chooser uses for a format's attributes, in the style of the recorder's
// default "44.1 kHz 16 Bit Stereo".
class FormatDescription {
public:
  // The rate in kHz in its shortest decimal form: "44.1 kHz", "11.025 kHz", "8 kHz".
  static std::string Rate(std::uint32_t samplesPerSec);
  static std::string Channels(std::uint16_t channels);
  // "44.1 kHz 16 Bit Stereo".
  static std::string Sampled(std::uint32_t samplesPerSec, std::uint16_t bits,
                             std::uint16_t channels);
};

} // namespace corbelle::platform
