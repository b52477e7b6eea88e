#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>

namespace corbelle {

// What every effect of the chain is designed for: the rate and the channel count of the blocks.
struct ChainFormat {
  static constexpr std::int16_t kMaxChannels = 8;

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
// frame goes on in the next block where it stopped. Samples are 16-bit, or floats at full scale
// +-1.0 for a wide take (see SampleArithmetic.h for what each kind keeps).
template <class Sample> struct ChainBlockOf {
  std::span<Sample> samples;
  std::int16_t firstChannel = 0;
};
using ChainBlock = ChainBlockOf<std::int16_t>;
using FloatChainBlock = ChainBlockOf<float>;

// The one shape every effect of the chain has. Init designs and allocates for a format and the
// effect's settings and starts over from silence, as the start of a recording does; it does
// nothing while the rate is not set. Change takes new settings while the sound goes on: the
// effect keeps its memory and moves to them over the next block without a jump (BlockRamp); it
// may allocate, and acts as Init where Init has not run yet. Process runs over a block in place,
// each channel with its own state, and allocates nothing; after a change it takes the slower,
// plain way for that one block only; it takes 16-bit and float blocks alike, with the same
// formulas. Reset clears the effect's memory (delay line, filter state) and keeps its design.
template <class Effect>
concept ChainEffect = requires(Effect effect, const ChainFormat& format,
                               const typename Effect::Settings& settings, const ChainBlock& block,
                               const FloatChainBlock& floatBlock) {
  { effect.Init(format, settings) } -> std::same_as<void>;
  { effect.Change(format, settings) } -> std::same_as<void>;
  { effect.Process(block) } -> std::same_as<void>;
  { effect.Process(floatBlock) } -> std::same_as<void>;
  { effect.Reset() } -> std::same_as<void>;
};

} // namespace corbelle
