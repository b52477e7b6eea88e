#pragma once

#include "common/WaveFormat.h"

#include <string>

namespace corbelle::platform {

// One format a stream can convert into, with the words the chooser shows for it: the name of its
// format tag ("IMA ADPCM") and the description of its attributes ("44.1 kHz 4 Bit Stereo").
struct AcmFormatChoice {
  std::string formatTag;
  std::string format;
  WaveFormat record;

  bool operator==(const AcmFormatChoice&) const = default;
};

} // namespace corbelle::platform
