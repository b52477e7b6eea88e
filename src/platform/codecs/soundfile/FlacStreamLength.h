#pragma once

#include <array>
#include <cstdint>

namespace corbelle::platform {

// The length of a FLAC stream as its encoder writes it, one frame in each write: where the last
// frame written whole ends and how many samples the frames up to there hold, each frame's from
// the block size in its header; and the STREAMINFO field that gives the stream's length, so a
// file cut off by a full disk or a crash can say how much it holds.
class FlacStreamLength {
public:
  // Where STREAMINFO's rate, channels, bits and total samples begin: after "fLaC", the block's
  // header and the block and frame sizes.
  static constexpr std::int64_t kLengthFieldAt = 18;

  // A write of count bytes at position at, whole or cut short; after a short one nothing
  // further counts.
  void Wrote(const std::uint8_t* data, std::int64_t count, std::int64_t at, bool whole);
  std::int64_t WholeBytes() const { return wholeBytes_; }
  std::int64_t WholeSamples() const { return wholeSamples_; }

  // The samples of one channel in the frame that data begins, 0 when it begins none.
  static std::int64_t FrameSamples(const std::uint8_t* data, std::int64_t count);
  // The eight bytes at kLengthFieldAt for a stream of that rate, channels, bits per sample and
  // length.
  static std::array<std::uint8_t, 8> LengthField(std::uint32_t rate, std::uint16_t channels,
                                                 std::uint16_t bits, std::int64_t samples);

private:
  std::int64_t wholeBytes_ = 0;
  std::int64_t wholeSamples_ = 0;
  bool broken_ = false;
};

} // namespace corbelle::platform
