#pragma once

#include "dsp/BiquadCoefficients.h"
#include "dsp/BiquadState.h"
#include "dsp/SampleArithmetic.h"
#include "dsp/StridedBlock.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace corbelle {

// Runs up to ten biquads one after another over a stream of 16-bit samples, each taking the
// previous one's limited output, with exactly the result of running each biquad's recursion over
// the block in turn (BiquadState::Sample16). Biquad j works on the sample that came in j x kSkew
// steps earlier, so the biquads of one step are independent: four at a time share vector
// operations. The skew of several steps between neighbours keeps the long path from one biquad's
// output to the next one's input out of the loop that carries each step into the next; only each
// biquad's own recursion remains there. The price is a latency of some samples, which Drain
// empties; the states given to Add hold the memory again after Drain. One object serves one
// block: Run, or pushes and then Drain.
class BiquadCascade {
public:
  static constexpr std::size_t kMaxFilters = 10;
  // Steps between a biquad and the next one in the chain.
  static constexpr std::size_t kSkew = 4;

  BiquadCascade() = default;
  BiquadCascade(const BiquadCascade&) = delete;
  BiquadCascade& operator=(const BiquadCascade&) = delete;

  // Appends a biquad: its design and the memory it works on, which must outlive the cascade.
  // Returns false, adding nothing, once kMaxFilters are in.
  bool Add(const BiquadCoefficients& coefficients, BiquadState& state);
  std::size_t Count() const { return count_; }

  // The whole block in place, then Drain.
  void Run(std::span<std::int16_t> block);

  // The same over one channel of a block, with each sample first taken through source (a callable
  // from sample to sample) just as the biquads take it in; the source sees every sample once, in
  // order. Instantiated inside a caller's vector versions, so that it shares their instructions.
  template <class Source> void RunWith(StridedBlock block, Source& source);

  // How many steps an output lags behind its input.
  std::size_t Latency() const { return stages_ == 0 ? 0 : (stages_ - 1) * kSkew; }

  // Feeds one sample; true when an output is ready, the one of the sample Latency() pushes ago.
  bool Push(std::int16_t sample);
  std::int16_t Output() const { return output_; }

  // Writes the outputs still in the pipeline (min(pushes, Latency()) of them) and hands the
  // memory back to the states.
  void Drain(StridedBlock rest);

private:
  using Doubles4 = dsp::Doubles4;
  static constexpr std::size_t kLanes = 4;
  static constexpr std::size_t kMaxQuads = (kMaxFilters + kLanes - 1) / kLanes;

  // Four biquads in the lanes of one vector, per lane the arithmetic of BiquadState::Step.
  struct SectionQuad {
    Doubles4 b0, b1, b2, a1, a2, x1, x2, y1, y2;

    void Load(std::size_t lane, const BiquadCoefficients& c, const BiquadState& s);
    void Store(std::size_t lane, BiquadState& s) const;
    __attribute__((always_inline)) void Step(const Doubles4& samples, Doubles4& result) {
      Doubles4 x, y;
      dsp::SampleToUnit(samples, x);
      dsp::StoredAsFloat(b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2, y);
      x2 = x1;
      dsp::StoredAsFloat(x, x1);
      y2 = y1;
      y1 = y;
      dsp::UnitToSample(y, result);
    }
    void StepLanes(const Doubles4& samples, const dsp::Mask4& active, Doubles4& result);
  };

  // The limited outputs of each quad, as whole numbers, of the last kSkew steps: step t's in
  // slot t % kSkew, which step t + kSkew reads and then overwrites.
  using Outputs = Doubles4[kMaxQuads];

  void Inputs(std::size_t q, double sample, Doubles4& in) const;
  const Outputs& Slot() const { return outs_[step_ % kSkew]; }
  Outputs& Slot() { return outs_[step_ % kSkew]; }
  void StepAll(double sample);
  template <std::size_t Quads, class Source> void RunAll(StridedBlock block, Source& source);
  void StepSome(double sample);
  std::int16_t LastOutput() const {
    return static_cast<std::int16_t>(Slot()[quadCount_ - 1][kLanes - 1]);
  }

  BiquadState* states_[kMaxFilters] = {};
  std::size_t count_ = 0;
  SectionQuad quads_[kMaxQuads];
  Outputs outs_[kSkew] = {};
  std::size_t quadCount_ = 0;
  std::size_t stages_ = 0;
  std::size_t pushed_ = 0; // steps taken with a real sample
  std::size_t step_ = 0;   // steps taken in all
  std::int16_t output_ = 0;
};

// One step of every quad in locals: as StepAll, with the slot of outputs given.
template <class Quad, class V, std::size_t Quads>
__attribute__((always_inline)) inline void CascadeStepLocal(Quad (&quads)[Quads], V (&slot)[Quads],
                                                            double sample) {
  for (std::size_t q = Quads; q-- > 0;) {
    const V in{q == 0 ? sample : slot[q - 1][3], slot[q][0], slot[q][1], slot[q][2]};
    quads[q].Step(in, slot[q]);
  }
}

// The steps at which every biquad has a sample, from step_ on, with the quads and the recent
// outputs copied into locals so that the compiler can keep them in registers, kSkew steps at a
// time so that every slot is known when compiling.
template <std::size_t Quads, class Source>
__attribute__((always_inline)) inline void BiquadCascade::RunAll(StridedBlock block,
                                                                 Source& source) {
  const std::size_t lag = Latency();
  for (; step_ % kSkew != 0 && step_ < block.size(); ++step_) {
    StepAll(source(block[step_]));
    block[step_ - lag] = LastOutput();
  }
  SectionQuad quads[Quads];
  Doubles4 outs[kSkew][Quads];
  std::copy_n(quads_, Quads, quads);
  for (std::size_t s = 0; s < kSkew; ++s)
    std::copy_n(outs_[s], Quads, outs[s]);
  std::size_t i = step_;
  for (; i + kSkew <= block.size(); i += kSkew) {
    CascadeStepLocal(quads, outs[0], source(block[i]));
    block[i - lag] = static_cast<std::int16_t>(outs[0][Quads - 1][kLanes - 1]);
    CascadeStepLocal(quads, outs[1], source(block[i + 1]));
    block[i + 1 - lag] = static_cast<std::int16_t>(outs[1][Quads - 1][kLanes - 1]);
    CascadeStepLocal(quads, outs[2], source(block[i + 2]));
    block[i + 2 - lag] = static_cast<std::int16_t>(outs[2][Quads - 1][kLanes - 1]);
    CascadeStepLocal(quads, outs[3], source(block[i + 3]));
    block[i + 3 - lag] = static_cast<std::int16_t>(outs[3][Quads - 1][kLanes - 1]);
  }
  static_assert(kSkew == 4, "the loop above takes kSkew steps");
  std::copy_n(quads, Quads, quads_);
  for (std::size_t s = 0; s < kSkew; ++s)
    std::copy_n(outs[s], Quads, outs_[s]);
  for (step_ = i; step_ < block.size(); ++step_) {
    StepAll(source(block[step_]));
    block[step_ - lag] = LastOutput();
  }
}

template <class Source>
__attribute__((always_inline)) inline void BiquadCascade::RunWith(StridedBlock block,
                                                                  Source& source) {
  if (stages_ == 0) {
    for (std::size_t i = 0; i < block.size(); ++i)
      block[i] = source(block[i]);
    return;
  }
  const std::size_t fill = std::min(Latency(), block.size());
  for (std::size_t i = 0; i < fill; ++i)
    Push(source(block[i]));
  switch (quadCount_) {
  case 1:
    RunAll<1>(block, source);
    break;
  case 2:
    RunAll<2>(block, source);
    break;
  default:
    RunAll<kMaxQuads>(block, source);
    break;
  }
  pushed_ = block.size();
  Drain(block.Last(fill));
}

} // namespace corbelle
