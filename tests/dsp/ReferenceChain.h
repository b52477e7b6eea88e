#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace corbelle::test {

// Every setting of the effect chain at once.
struct ReferenceSettings {
  std::int32_t samplerate = 44100;
  std::int16_t channels = 1;
  std::int32_t effects = 0; // 1 echo, 2 phase shift, 4 amplifier, 8 equalizer
  std::int32_t amplifyDb = 3;
  std::int32_t echoMs = 100;
  float echoAmp = 0.4f;
  float wet = 1, dry = 1, feedback = 0.5f, sweepRate = 1, sweepRange = 4, frequency = 100;
  std::vector<float> gainsDb = std::vector<float>(7, 0.0f);
};

// The effect chain written plainly, one sample and one effect at a time, straight from its
// formulas, with none of the chain's speed-ups: the yardstick the optimised chain must match
// sample for sample. Each channel has its own state in every effect; the samples of a stream
// belong to the channels in turn, also across blocks that end inside a frame. The state carries
// over from block to block as in the chain.
class ReferenceChain {
public:
  explicit ReferenceChain(const ReferenceSettings& settings);

  void Process(std::span<std::int16_t> block);

private:
  static constexpr int kMaxChannels = 2;

  // Coefficients, state and sweep are floats, as the chain keeps them; every formula is worked
  // out in double.
  struct Band {
    float b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float x1[kMaxChannels] = {}, x2[kMaxChannels] = {}, y1[kMaxChannels] = {},
          y2[kMaxChannels] = {};
    bool enabled = false;
  };

  void Amplify(std::span<std::int16_t> block) const;
  void EchoBlock(std::span<std::int16_t> block);
  void PhaseShift(std::span<std::int16_t> block);
  void Equalize(std::span<std::int16_t> block);
  void RestartPhaseShifter();
  static Band DesignPeaking(double gainDb, double freq, double rate, double bw);

  // The channel of sample i of the block being processed.
  int ChannelOf(std::size_t i) const {
    return static_cast<int>((done_ + i) % static_cast<std::size_t>(s_.channels));
  }

  ReferenceSettings s_;
  std::size_t done_ = 0; // samples of the stream before this block
  // echo, per channel
  std::vector<std::int16_t> delay_[kMaxChannels];
  std::size_t position_[kMaxChannels] = {};
  // phase shift: per channel the stages' previous inputs and outputs and the sweep
  float px_[kMaxChannels][4] = {}, py_[kMaxChannels][4] = {};
  float w_[kMaxChannels] = {}, step_[kMaxChannels] = {};
  float wmin_ = 0, wmax_ = 0, factor_ = 0;
  // equalizer
  std::vector<Band> bands_;
};

} // namespace corbelle::test
