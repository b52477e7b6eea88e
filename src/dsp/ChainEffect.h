#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>

namespace corbelle {

// What every effect of the chain is designed for: the rate and the channel count of the blocks.
struct ChainFormat {
  std::int32_t samplerate = 0; // Hz; 0 until set
  std::int16_t channels = 0;   // 0 until set

  // The channels to keep state for: at least one, so that a chain set up before its channel
  // count has somewhere to start.
  std::size_t StateChannels() const {
    return channels > 1 ? static_cast<std::size_t>(channels) : 1;
  }
};

// A block of interleaved samples (left first) and the channel its first sample belongs to. The
// capture delivers whole frames, so a block starts on the first channel; a stream cut inside a
// frame goes on in the next block where it stopped.
struct ChainBlock {
  std::span<std::int16_t> samples;
  std::int16_t firstChannel = 0;
};

// The one shape every effect of the chain has. Init designs and allocates for a format and the
// effect's settings and starts over from silence, as the start of a recording does; it does
// nothing while the rate is not set. Change takes new settings while the sound goes on: the
// effect keeps its memory and moves to them over the next block without a jump (BlockRamp); it
// may allocate, and acts as Init where Init has not run yet. Process runs over a block in place,
// each channel with its own state, and allocates nothing; after a change it takes the slower,
// plain way for that one block only. Reset clears the effect's memory (delay line, filter state)
// and keeps its design.
template <class Effect>
concept ChainEffect = requires(Effect effect, const ChainFormat& format,
                               const typename Effect::Settings& settings, const ChainBlock& block) {
  { effect.Init(format, settings) } -> std::same_as<void>;
  { effect.Change(format, settings) } -> std::same_as<void>;
  { effect.Process(block) } -> std::same_as<void>;
  { effect.Reset() } -> std::same_as<void>;
};

} // namespace corbelle
