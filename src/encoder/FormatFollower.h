#pragma once

#include "common/WaveFormat.h"
#include "platform/codecs/acm/Acm.h"

#include <optional>
#include <string>

namespace corbelle {

// An output format chosen for one capture and used with another: a codec format made for
// 44.1 kHz stereo cannot take 22.05 kHz or mono. The format follows the capture where its codec
// allows: the same sample format, or codec's format tag and sample size, at the capture's rate and
// channel count where it had the old capture's (a rate or channel count the user picked apart from
// the capture stays), with the nearest data rate where a codec has several (MP3's bit rates); a
// codec of one rate and channel count (GSM) is resampled into as it is.
class FormatFollower {
public:
  explicit FormatFollower(platform::Acm& acm) : acm_(acm) {}

  // Whether a stream from capture into output opens.
  bool Converts(const WaveFormat& capture, const WaveFormat& output) const;
  // The format to write for capture: output itself when its rate and channels stay, the same
  // codec's format for capture, output itself when the codec has none for capture but output
  // converts from it, or else nothing.
  std::optional<platform::AcmFormatChoice>
  Follow(const WaveFormat& output, const WaveFormat& madeFor, const WaveFormat& capture) const;
  // The capture in the user's words: "22.05 kHz Mono".
  static std::string Describe(const WaveFormat& capture);

private:
  platform::Acm& acm_;
};

} // namespace corbelle
