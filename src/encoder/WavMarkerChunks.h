#pragma once

#include "common/Marker.h"

#include <cstdint>
#include <vector>

namespace corbelle {

// The chunks that carry a WAV file's markers after its data, as audio editors read them: a
// `cue ` chunk with one point a marker (its frame as the sample offset into the data chunk) and a
// `LIST` chunk of type `adtl` with a `labl` text for each point, NUL-terminated, each chunk padded
// to an even length. Nothing for no markers.
class WavMarkerChunks {
public:
  static std::vector<std::uint8_t> Build(const std::vector<Marker>& markers);
};

} // namespace corbelle
