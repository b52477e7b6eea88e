#pragma once

#include "dsp/IIRFilter.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace corbelle {

// Runs up to ten IIRFilters one after another over a stream of 16-bit samples, each filter taking
// the previous one's limited output, with exactly the result of running each filter's
// ProcessSamples_16bit over the block in turn. Filter j works on the sample that came in j pushes
// earlier, so the filters of one push are independent: two at a time share vector operations and
// their recursions overlap. The price is a latency of a few samples, which Drain empties; the
// filters' state is theirs again after Drain. One object serves one block: pushes, then Drain.
class BiquadCascade {
public:
  static constexpr std::size_t kMaxFilters = 10;

  // Takes the enabled filters among the first kMaxFilters.
  explicit BiquadCascade(std::span<IIRFilter> filters);
  BiquadCascade(const BiquadCascade&) = delete;
  BiquadCascade& operator=(const BiquadCascade&) = delete;

  // How many pushes an output lags behind its input.
  std::size_t Latency() const { return stages_ == 0 ? 0 : stages_ - 1; }

  // Feeds one sample; true when an output is ready, the one of the sample Latency() pushes ago.
  bool Push(std::int16_t sample);
  std::int16_t Output() const { return output_; }

  // Writes the outputs still in the pipeline (min(pushes, Latency()) of them) and hands the state
  // back to the filters.
  void Drain(std::span<std::int16_t> rest);

private:
  using V2 = double __attribute__((vector_size(16)));
  using V2Mask = long long __attribute__((vector_size(16)));

  // Two filters in the lanes of one vector, per lane the arithmetic of IIRFilter::Section.
  struct SectionPair {
    V2 b0, b1, b2, a1, a2, x1, x2, y1, y2;
    V2 out; // the limited outputs of the last step, as whole numbers

    SectionPair();
    SectionPair(const IIRFilter::Section& left, const IIRFilter::Section& right);
    void StoreLane(int lane, IIRFilter::Section& s) const;
    V2 Step(V2 samples);
    void StepLanes(V2 samples, V2Mask active);
  };

  V2 Input(std::size_t p, double sample) const;
  void StepAll(double sample);
  void StepSome(double sample);

  IIRFilter::Section* sections_[kMaxFilters] = {};
  std::size_t count_ = 0;
  SectionPair pairs_[kMaxFilters / 2];
  std::size_t pairCount_ = 0;
  std::size_t stages_ = 0;
  std::size_t pushed_ = 0; // steps taken with a real sample
  std::size_t step_ = 0;   // steps taken in all
  std::int16_t output_ = 0;
};

} // namespace corbelle
