#pragma once

#include "common/SampleFormat.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace corbelle {

// Turns what a device delivers (its sample format, its channels) into the take's block: the
// picked channels in the pick's order, as 16-bit samples (from a 16-bit device) or as float at
// full scale +-1.0, a sample of N bits v becoming v / 2^(N-1).
class BlockConverter {
public:
  // picked: the device's channels the take keeps, counted from 0, in the take's order.
  BlockConverter(SampleFormat device, std::uint16_t deviceChannels,
                 std::vector<std::uint16_t> picked);

  // The device delivers the take's 16-bit block as it is: no conversion is needed.
  bool PassesThrough() const;
  std::uint32_t DeviceFrameBytes() const { return deviceFrameBytes_; }
  std::uint16_t DeviceChannels() const { return deviceChannels_; }
  // The same channels from a device that delivers another sample format.
  BlockConverter WithDeviceFormat(SampleFormat device) const {
    return BlockConverter(device, deviceChannels_, picked_);
  }
  std::size_t TakeChannels() const { return picked_.size(); }
  // The whole frames of bytes into out, which holds at least as many frames of the take; the
  // samples written.
  std::size_t ToFloat(std::span<const std::byte> bytes, std::span<float> out) const;
  // The same for a 16-bit device into a 16-bit take.
  std::size_t ToInt16(std::span<const std::byte> bytes, std::span<std::int16_t> out) const;

private:
  template <class Out, class Decode>
  std::size_t Pick(std::span<const std::byte> bytes, std::span<Out> out, Decode decode) const;

  SampleFormat device_;
  std::uint16_t deviceChannels_;
  std::uint32_t sampleBytes_;
  std::uint32_t deviceFrameBytes_;
  std::vector<std::uint16_t> picked_;
};

} // namespace corbelle
