#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace corbelle::test {

// Uniform 16-bit noise in [-amplitude, amplitude - 1], the same for the same seed on every run.
std::vector<std::int16_t> Noise(std::size_t count, unsigned seed, int amplitude = 32768);

// first, first + 1, ... wrapping at the ends of the 16-bit range, so every sample of a block can
// be told from its neighbours and its place checked.
std::vector<std::int16_t> Ramp(std::size_t count, std::int16_t first = 0);

// The largest |s[n] - 2 s[n-1] + s[n-2]| of one channel of interleaved samples: a step of the
// signal shows in it at its full height, a tone of amplitude A and angular frequency w (radians a
// sample) only as about A w^2.
int LargestSecondDifference(std::span<const std::int16_t> samples, int channels, int channel);

} // namespace corbelle::test
