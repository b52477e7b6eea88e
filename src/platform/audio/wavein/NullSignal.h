#pragma once

#include "platform/audio/wavein/SampleSpec.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace corbelle::platform {

// What the null device plays: a sine of a frequency at half scale, a ramp that steps every
// sample (the 16-bit ramp i * 3 + 1, widened to the format), or silence. Every channel gets the
// same sample.
class NullSignal {
public:
  enum class Shape : std::uint8_t { Sine, Ramp, Silence };

  // "sine", "sine:FREQUENCY", "ramp" or "silence"; nothing for any other text.
  static std::optional<NullSignal> Parse(const std::string& text);
  // How the device box names it: "Null device (sine 440 Hz)".
  std::string Describe() const;

  // Writes the frames from frame `first` on into out, at the sampleSpec's format.
  void Write(const SampleSpec& sampleSpec, std::uint64_t first, std::span<std::byte> out) const;

private:
  NullSignal(Shape shape, double frequency) : shape_(shape), frequency_(frequency) {}
  // The sample at a frame as a 32-bit full-scale value.
  std::int32_t At(std::uint64_t frame, std::uint32_t rate) const;

  Shape shape_;
  double frequency_;
};

} // namespace corbelle::platform
