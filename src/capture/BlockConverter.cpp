/*
 * Copies the picked channels out of interleaved device frames, decoding each sample on the way.
 * ToFloat and ToInt16 choose the decoder for the device's format, and Pick runs the one loop they
 * share. The layout is fixed at construction and conversion changes no members, so each block is
 * converted independently of the last.
 */
#include "capture/BlockConverter.h"

#include <cstring>

namespace corbelle {

namespace {

// Copied bytewise because a sample's address in a byte block need not be aligned for T.
template <class T> T Load(const std::byte* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// The low three bytes as a signed 24-bit value: a 24-in-32 sample's top byte is padding that
// not every device fills with the sign.
std::int32_t SignExtend24(std::uint32_t low) { return static_cast<std::int32_t>(low << 8) >> 8; }

// -32768 becomes exactly -1.0, while 32767 stays just below 1.0.
float FromS16(const std::byte* at) {
  return static_cast<float>(Load<std::int16_t>(at)) * (1.0f / 32768.0f);
}

float FromS24In3(const std::byte* at) {
  // Packed samples come low byte first: FF FF 7F is 0x7FFFFF, the largest positive value.
  const std::uint32_t low = std::to_integer<std::uint32_t>(at[0]) |
                            std::to_integer<std::uint32_t>(at[1]) << 8 |
                            std::to_integer<std::uint32_t>(at[2]) << 16;
  return static_cast<float>(SignExtend24(low)) * (1.0f / 8388608.0f);
}

float FromS24In4(const std::byte* at) {
  return static_cast<float>(SignExtend24(Load<std::uint32_t>(at))) * (1.0f / 8388608.0f);
}

// Rounded to float first; the power-of-two scale is exact.
float FromS32(const std::byte* at) {
  return static_cast<float>(Load<std::int32_t>(at)) * (1.0f / 2147483648.0f);
}

float FromF32(const std::byte* at) { return Load<float>(at); }

} // namespace

BlockConverter::BlockConverter(SampleFormat device, std::uint16_t deviceChannels,
                               std::vector<std::uint16_t> picked)
    : device_(device), deviceChannels_(deviceChannels), sampleBytes_(InfoOf(device).bytes),
      deviceFrameBytes_(sampleBytes_ * deviceChannels), picked_(std::move(picked)) {}

// True only when the pick is the identity: of two channels {0, 1} passes, while {1, 0} and {0}
// need converting.
bool BlockConverter::PassesThrough() const {
  if (device_ != SampleFormat::S16 || picked_.size() != deviceChannels_) return false;
  for (std::size_t c = 0; c < picked_.size(); ++c)
    if (picked_[c] != c) return false;
  return true;
}

// The smaller of input and output sets the frame count, and a partial last frame is left out. With
// four 16-bit channels and a pick of {2, 0}, 50 bytes hold 6 frames of 8 bytes; each is read at
// offset 4, then 0, giving 12 samples. The device needs at least one channel, and each picked
// number must be below its channel count.
template <class Out, class Decode>
std::size_t BlockConverter::Pick(std::span<const std::byte> bytes, std::span<Out> out,
                                 Decode decode) const {
  const std::size_t channels = picked_.size();
  const std::size_t frames =
      std::min(bytes.size() / deviceFrameBytes_, channels == 0 ? 0 : out.size() / channels);
  Out* next = out.data();
  for (std::size_t f = 0; f < frames; ++f) {
    const std::byte* frame = bytes.data() + f * deviceFrameBytes_;
    for (const std::uint16_t channel : picked_)
      *next++ = decode(frame + channel * sampleBytes_);
  }
  return frames * channels;
}

std::size_t BlockConverter::ToFloat(std::span<const std::byte> bytes, std::span<float> out) const {
  switch (device_) {
  case SampleFormat::S16:
    return Pick(bytes, out, &FromS16);
  case SampleFormat::S24In3:
    return Pick(bytes, out, &FromS24In3);
  case SampleFormat::S24In4:
    return Pick(bytes, out, &FromS24In4);
  case SampleFormat::S32:
    return Pick(bytes, out, &FromS32);
  case SampleFormat::F32:
    return Pick(bytes, out, &FromF32);
  }
  return 0;
}

std::size_t BlockConverter::ToInt16(std::span<const std::byte> bytes,
                                    std::span<std::int16_t> out) const {
  // Other formats write nothing and return 0; their samples go through ToFloat.
  if (device_ != SampleFormat::S16) return 0;
  return Pick(bytes, out, &Load<std::int16_t>);
}

} // namespace corbelle
