#pragma once

#include <array>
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
//
// Change takes new settings (of the same rate, channels and band count) while the sound goes on,
// as the settings window sets them; the effects that run in the next block keep their memory and
// move to them over that block. Frame k of the F frames the block touches is at t = (k + 1) / F
// of the way, and a value t of the way from a to b is a + (b - a) t, worked out in double: the
// amplifier's factor and the echo's factor so (each kept as a float), each band's coefficients so
// (each kept as a float; a band that passes the block counts as y = x, and one that starts to act
// again starts from rest); the echo's output fades so from what the old delay reads to what the
// new one reads; the phase shifter runs twice, as it was and as it is now, and its output fades so
// from the one to the other, the sweep not restarting. The echo's line remembers at least a
// second.
class ReferenceChain {
public:
  explicit ReferenceChain(const ReferenceSettings& settings);

  void Change(const ReferenceSettings& settings);
  void Process(std::span<std::int16_t> block);

private:
  static constexpr int kMaxChannels = 2;

  // Coefficients, state and sweep are floats, as the chain keeps them; every formula is worked
  // out in double.
  struct Band {
    float b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    bool enabled = false;
  };
  struct Memory {
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  };
  // The phase shifter's sweep as designed, and one channel's stages and place in the sweep.
  struct Sweep {
    float wmin = 0, wmax = 0, factor = 0;
    bool at0Hz = false;
  };
  struct Stages {
    float x[4] = {}, y[4] = {};
    float w = 0, step = 0;
  };

  std::size_t EchoFrames(const ReferenceSettings& s) const;
  Sweep SweepOf(const ReferenceSettings& s) const;
  std::vector<Band> BandsOf(const ReferenceSettings& s) const;
  static Band DesignPeaking(double gainDb, double freq, double rate, double bw);

  // The place of sample i of a block of size samples on the way to the settings set last.
  double Ramp(std::size_t i, std::size_t size) const;
  // A value of the echo's past: what channel ch wrote frames ago, 0 where it holds nothing.
  std::int16_t Delayed(int ch, std::size_t frames) const;
  static std::int16_t Shift(Stages& st, const ReferenceSettings& s, const Sweep& sweep,
                            std::int16_t sample);
  Stages Continued(const Stages& st, const Sweep& from, const Sweep& to) const;

  void Amplify(std::span<std::int16_t> block) const;
  void EchoBlock(std::span<std::int16_t> block);
  void PhaseShift(std::span<std::int16_t> block);
  void Equalize(std::span<std::int16_t> block);
  void RestartPhaseShifter(const Sweep& sweep);

  // The channel of sample i of the block being processed.
  int ChannelOf(std::size_t i) const {
    return static_cast<int>((done_ + i) % static_cast<std::size_t>(s_.channels));
  }

  ReferenceSettings s_;    // the settings the last block ended with
  ReferenceSettings next_; // the settings set last
  bool changing_ = false;
  std::size_t done_ = 0; // samples of the stream before this block
  // echo, per channel: everything it wrote, and how many of the first were lost
  std::vector<std::int16_t> written_[kMaxChannels];
  std::size_t lost_[kMaxChannels] = {};
  std::size_t held_ = 0; // frames the line holds
  Stages stages_[kMaxChannels];
  // equalizer: per band, per channel
  std::vector<std::array<Memory, kMaxChannels>> memory_;
};

} // namespace corbelle::test
