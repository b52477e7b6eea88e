#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corbelle::test {

// Uniform 16-bit noise in [-amplitude, amplitude - 1], the same for the same seed on every run.
std::vector<std::int16_t> Noise(std::size_t count, unsigned seed, int amplitude = 32768);

// first, first + 1, ... wrapping at the ends of the 16-bit range, so every sample of a block can
// be told from its neighbours and its place checked.
std::vector<std::int16_t> Ramp(std::size_t count, std::int16_t first = 0);

} // namespace corbelle::test
