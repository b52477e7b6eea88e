#pragma once

#include <concepts>
#include <cstdint>
#include <span>

namespace corbelle {

// What every effect of the chain is designed for: the rate and the channel count of the blocks.
struct ChainFormat {
  std::int32_t samplerate = 0; // Hz; 0 until set
  std::int16_t channels = 0;   // 0 until set
};

// The one shape every effect of the chain has. Init designs and allocates for a format and the
// effect's settings, and does nothing while the rate is not set; Process runs over a block in
// place and allocates nothing; Reset clears the effect's memory (delay line, filter state) and
// keeps its design.
template <class Effect>
concept ChainEffect = requires(Effect effect, const ChainFormat& format,
                               const typename Effect::Settings& settings,
                               std::span<std::int16_t> block) {
  { effect.Init(format, settings) } -> std::same_as<void>;
  { effect.Process(block) } -> std::same_as<void>;
  { effect.Reset() } -> std::same_as<void>;
};

} // namespace corbelle
