/*
 * Writes a raw stereo ramp and reads the frame numbers back out of a capture of it. Numbers undoes
 * the format's widening and joins the two halves of each frame; Start and Skips then work on that
 * list alone. Write and Numbers must agree on the pattern and on left before right, or the decoded
 * numbers are wrong.
 */
#include "support/CounterRamp.h"

#include <cmath>
#include <cstring>
#include <fstream>

namespace corbelle::test {

namespace {

constexpr std::uint32_t kPattern = 0xA5A5;

// One sample as the number it holds: an integer of its width, or the float.
double Value(const std::byte* sample, const SampleFormatInfo& info) {
  if (info.isFloat) {
    float value = 0;
    std::memcpy(&value, sample, sizeof value);
    return value;
  }
  std::uint64_t raw = 0;
  for (std::size_t i = 0; i < info.bytes; ++i)
    raw |= static_cast<std::uint64_t>(sample[i]) << (8 * i);
  // Shifting the sample's top bit up to bit 63 and back copies its sign downwards: the three bytes
  // FF FF FF shift by 40 and come back as -1.
  const int unused = 64 - 8 * info.bytes;
  return static_cast<double>(static_cast<std::int64_t>(raw << unused) >> unused);
}

// What a 16-bit sample is worth in format: the widening the capture must have done exactly.
double Scale(const SampleFormatInfo& info) {
  return info.isFloat ? 1.0 / 32768 : std::ldexp(1.0, info.validBits - 16);
}

// The 16-bit sample a captured one came from, or -1.
std::int64_t Narrowed(const std::byte* sample, const SampleFormatInfo& info) {
  // Dividing by a power of two is exact, so a changed low bit shows as a fraction: in 24 bits 512
  // gives 2, while 513 gives 2.0039 and is refused. The mask turns a real -1 into 65535, which
  // keeps it apart from the -1 for no match.
  const double value = Value(sample, info) / Scale(info);
  if (value != std::floor(value) || value < -32768 || value > 32767) return -1;
  return static_cast<std::int64_t>(value) & 0xffff;
}

} // namespace

bool CounterRamp::Write(const std::string& path, std::uint32_t leadIn, std::uint32_t frames) {
  std::vector<std::int16_t> samples(std::size_t{leadIn} * kChannels, 0);
  samples.reserve(samples.size() + std::size_t{frames} * kChannels);
  for (std::uint32_t n = 0; n < frames; ++n) {
    samples.push_back(static_cast<std::int16_t>(n & 0xffff));
    samples.push_back(static_cast<std::int16_t>(((n >> 16) ^ kPattern) & 0xffff));
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * sizeof(std::int16_t)));
  return static_cast<bool>(out);
}

std::vector<std::int64_t> CounterRamp::Numbers(std::span<const std::byte> capture,
                                               SampleFormat format) {
  const SampleFormatInfo& info = InfoOf(format);
  const std::size_t frameBytes = std::size_t{info.bytes} * kChannels;
  std::vector<std::int64_t> numbers;
  numbers.reserve(capture.size() / frameBytes);
  for (std::size_t at = 0; at + frameBytes <= capture.size(); at += frameBytes) {
    const std::int64_t low = Narrowed(&capture[at], info);
    const std::int64_t high = Narrowed(&capture[at + info.bytes], info);
    // Frame 65537 arrives as 1 and A5A4; the pattern turns A5A4 back into 1, and 1 | (1 << 16) is
    // 65537. Silence decodes to 2779054080, so the lead-in is not taken for frame 0.
    numbers.push_back(low < 0 || high < 0 ? kNone : low | ((high ^ kPattern) << 16));
  }
  return numbers;
}

std::size_t CounterRamp::Start(const std::vector<std::int64_t>& numbers) {
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
    if (numbers[i] == 0 && numbers[i + 1] == 1) return i;
  return numbers.size();
}

std::vector<platform::FrameLoss> CounterRamp::Skips(const std::vector<std::int64_t>& numbers,
                                                    std::uint64_t frames) {
  std::vector<platform::FrameLoss> skips;
  const auto last = static_cast<std::int64_t>(frames);
  // Numbers 0, 1, 4 give {2, 2}: at index 2, frames 2 and 3 are missing. With no start found, i
  // begins past the end and the list stays empty.
  for (std::size_t i = Start(numbers) + 1; i < numbers.size() && numbers[i] < last; ++i)
    if (numbers[i] != numbers[i - 1] + 1)
      skips.push_back({i, static_cast<std::uint64_t>(numbers[i] - numbers[i - 1] - 1)});
  return skips;
}

} // namespace corbelle::test
