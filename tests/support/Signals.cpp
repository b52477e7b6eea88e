/*
 * Makes repeatable test samples and measures how abruptly a signal changes.
 */
#include "support/Signals.h"

#include <algorithm>
#include <cstdlib>
#include <random>

namespace corbelle::test {

std::vector<std::int16_t> Noise(std::size_t count, unsigned seed, int amplitude) {
  std::mt19937 generator(seed);
  // The default 32768 gives -32768 to 32767, the full 16-bit range; amplitude must be at least 1,
  // as 0 would put the upper bound below the lower.
  std::uniform_int_distribution<int> value(-amplitude, amplitude - 1);
  std::vector<std::int16_t> samples(count);
  for (auto& s : samples)
    s = static_cast<std::int16_t>(value(generator));
  return samples;
}

std::vector<std::int16_t> Ramp(std::size_t count, std::int16_t first) {
  std::vector<std::int16_t> samples(count);
  // After 32767 comes 32768, which the casts turn into -32768.
  for (std::size_t i = 0; i < count; ++i)
    samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(first + i));
  return samples;
}

int LargestSecondDifference(std::span<const std::int16_t> samples, int channels, int channel) {
  const auto step = static_cast<std::size_t>(channels);
  int largest = 0;
  // Starts at the channel's third sample: channel 1 of 2 begins at index 5 and looks back to 3 and
  // 1. Fewer than three frames give 0.
  for (std::size_t i = static_cast<std::size_t>(channel) + 2 * step; i < samples.size(); i += step)
    largest =
        std::max(largest, std::abs(samples[i] - 2 * samples[i - step] + samples[i - 2 * step]));
  return largest;
}

} // namespace corbelle::test
