/*
 * Computes audio from the frame number and rate alone: At gives one 32-bit value, Write repeats it
 * over the channels of a frame, and Put narrows it to the sample format. Nothing is kept between
 * calls, so writing may resume at any frame and match an unbroken run.
 */
#include "platform/audio/wavein/NullSignal.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace corbelle::platform {

namespace {

constexpr double kSineScale = 0.5 * 2147483648.0;
constexpr double kHighestFrequency = 96000.0;

// Narrowing keeps the high bits, so the level is the same in each format: 0x40000000 becomes
// 0x4000 in S16, 0x400000 in 24 bits and 0.5 in F32. The copy by bytes lets out be unaligned.
void Put(SampleFormat format, std::int32_t value, std::byte* out) {
  const auto bytes = [&](auto sample) { std::memcpy(out, &sample, sizeof(sample)); };
  switch (format) {
  case SampleFormat::S16:
    bytes(static_cast<std::int16_t>(value >> 16));
    break;
  case SampleFormat::S24In3: {
    const std::int32_t sample = value >> 8;
    std::memcpy(out, &sample, 3); // little-endian: the low three bytes
    break;
  }
  case SampleFormat::S24In4:
    bytes(static_cast<std::int32_t>(value >> 8));
    break;
  case SampleFormat::S32:
    bytes(value);
    break;
  case SampleFormat::F32:
    bytes(static_cast<float>(value / 2147483648.0));
    break;
  }
}

} // namespace

std::optional<NullSignal> NullSignal::Parse(const std::string& text) {
  if (text == "ramp") return NullSignal(Shape::Ramp, 0);
  if (text == "silence") return NullSignal(Shape::Silence, 0);
  if (text == "sine") return NullSignal(Shape::Sine, 440);
  if (text.rfind("sine:", 0) != 0) return std::nullopt;
  try {
    std::size_t used = 0;
    const double frequency = std::stod(text.substr(5), &used);
    // The length check refuses trailing text: "sine:440x" uses 3 of 4 characters. The negated
    // comparison also refuses NaN. A bare "sine:" makes stod throw and ends in the handler below.
    if (used != text.size() - 5 || !(frequency > 0) || frequency > kHighestFrequency)
      return std::nullopt;
    return NullSignal(Shape::Sine, frequency);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string NullSignal::Describe() const {
  switch (shape_) {
  case Shape::Ramp:
    return "Null device (ramp)";
  case Shape::Silence:
    return "Null device (silence)";
  case Shape::Sine:
    break;
  }
  char hertz[32];
  std::snprintf(hertz, sizeof hertz, "%g", frequency_);
  return std::string("Null device (sine ") + hertz + " Hz)";
}

std::int32_t NullSignal::At(std::uint64_t frame, std::uint32_t rate) const {
  switch (shape_) {
  case Shape::Ramp:
    // The 16-bit cast wraps the ramp: frame 21845 gives 65536, which becomes 0. The value sits in
    // the upper half, so S16 gets it back whole.
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::uint16_t>(frame * 3 + 1)) << 16);
  case Shape::Silence:
    return 0;
  case Shape::Sine:
    break;
  }
  // The phase from the frame number alone, so that no error builds up over a long take.
  const double cycles = std::fmod(static_cast<double>(frame) * frequency_ / rate, 1.0);
  return static_cast<std::int32_t>(
      std::lround(kSineScale * std::sin(2 * std::numbers::pi * cycles)));
}

void NullSignal::Write(const SampleSpec& sampleSpec, std::uint64_t first,
                       std::span<std::byte> out) const {
  const std::size_t frameBytes = sampleSpec.FrameBytes();
  const std::size_t sampleBytes = InfoOf(sampleSpec.format).bytes;
  // Only whole frames are written; a shorter tail of out stays as it was.
  for (std::size_t f = 0; (f + 1) * frameBytes <= out.size(); ++f) {
    const std::int32_t value = At(first + f, sampleSpec.rate);
    for (std::size_t c = 0; c < sampleSpec.channels; ++c)
      Put(sampleSpec.format, value, out.data() + f * frameBytes + c * sampleBytes);
  }
}

} // namespace corbelle::platform
