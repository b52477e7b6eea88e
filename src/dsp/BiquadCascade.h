#pragma once

#include "dsp/IIRFilter.h"
#include "dsp/PhaseShiftKernel.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace corbelle {

// Runs up to ten IIRFilters one after another over a stream of 16-bit samples, each filter taking
// the previous one's limited output, with exactly the result of running each filter's
// ProcessSamples_16bit over the block in turn. Filter j works on the sample that came in
// j x kSkew steps earlier, so the filters of one step are independent: four at a time share
// vector operations. The skew of several steps between neighbours keeps the long path from one
// filter's output to the next filter's input out of the loop that carries each step into the
// next; only each filter's own recursion remains there. The price is a latency of some samples,
// which Drain empties; the filters' state is theirs again after Drain. One object serves one
// block: Run, or pushes and then Drain.
class BiquadCascade {
public:
  static constexpr std::size_t kMaxFilters = 10;
  // Steps between a filter and the next one in the chain.
  static constexpr std::size_t kSkew = 4;

  // Takes the enabled filters among the first kMaxFilters.
  explicit BiquadCascade(std::span<IIRFilter> filters);
  BiquadCascade(const BiquadCascade&) = delete;
  BiquadCascade& operator=(const BiquadCascade&) = delete;

  // The whole block in place, then Drain.
  void Run(std::span<std::int16_t> block);
  // The same, with each sample first going through the phase shifter as the filters take it in.
  void Run(std::span<std::int16_t> block, PhaseShiftKernel& before);

  // How many steps an output lags behind its input.
  std::size_t Latency() const { return stages_ == 0 ? 0 : (stages_ - 1) * kSkew; }

  // Feeds one sample; true when an output is ready, the one of the sample Latency() pushes ago.
  bool Push(std::int16_t sample);
  std::int16_t Output() const { return output_; }

  // Writes the outputs still in the pipeline (min(pushes, Latency()) of them) and hands the state
  // back to the filters.
  void Drain(std::span<std::int16_t> rest);

private:
  using V4 = double __attribute__((vector_size(32)));
  using V4Mask = long long __attribute__((vector_size(32)));
  static constexpr std::size_t kLanes = 4;
  static constexpr std::size_t kMaxQuads = (kMaxFilters + kLanes - 1) / kLanes;

  // Four filters in the lanes of one vector, per lane the arithmetic of IIRFilter::Section.
  struct SectionQuad {
    V4 b0, b1, b2, a1, a2, x1, x2, y1, y2;

    void Load(int lane, const IIRFilter::Section& s);
    void Store(int lane, IIRFilter::Section& s) const;
    inline void Step(const V4& samples, V4& result);
    inline void StepLanes(const V4& samples, const V4Mask& active, V4& result);
  };

  // The limited outputs of each quad, as whole numbers, of the last kSkew steps: step t's in
  // slot t % kSkew, which step t + kSkew reads and then overwrites.
  using Outputs = V4[kMaxQuads];

  inline void Inputs(std::size_t q, double sample, V4& in) const;
  const Outputs& Slot() const { return outs_[step_ % kSkew]; }
  Outputs& Slot() { return outs_[step_ % kSkew]; }
  inline void StepAll(double sample);
  template <class Source> inline void RunWith(std::span<std::int16_t> block, Source& source);
  template <std::size_t Quads, class Source>
  inline void RunAll(std::span<std::int16_t> block, Source& source);
  void StepSome(double sample);
  inline std::int16_t LastOutput() const;

  IIRFilter::Section* sections_[kMaxFilters] = {};
  std::size_t count_ = 0;
  SectionQuad quads_[kMaxQuads];
  Outputs outs_[kSkew] = {};
  std::size_t quadCount_ = 0;
  std::size_t stages_ = 0;
  std::size_t pushed_ = 0; // steps taken with a real sample
  std::size_t step_ = 0;   // steps taken in all
  std::int16_t output_ = 0;
};

} // namespace corbelle
