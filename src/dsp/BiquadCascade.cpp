#include "dsp/BiquadCascade.h"

#include "dsp/SampleRounding.h"

#include <algorithm>

namespace corbelle {

namespace {

// A lane without a filter passes its input on unchanged: y = x, which rounds back exactly.
const IIRFilter::Section kIdentity{1, 0, 0, 0, 0};

using V4F = float __attribute__((vector_size(16)));
using V4 = double __attribute__((vector_size(32)));

} // namespace

void BiquadCascade::SectionQuad::Load(int lane, const IIRFilter::Section& s) {
  b0[lane] = s.b0, b1[lane] = s.b1, b2[lane] = s.b2, a1[lane] = s.a1, a2[lane] = s.a2;
  x1[lane] = s.x1, x2[lane] = s.x2, y1[lane] = s.y1, y2[lane] = s.y2;
}

void BiquadCascade::SectionQuad::Store(int lane, IIRFilter::Section& s) const {
  s.x1 = x1[lane], s.x2 = x2[lane], s.y1 = y1[lane], s.y2 = y2[lane];
}

void BiquadCascade::SectionQuad::Step(const V4& samples, V4& result) {
  const V4 x = samples * dsp::kUnitExact + samples * dsp::kUnitRest;
  V4 y;
  dsp::RoundToFloats(b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2, y);
  x2 = x1;
  dsp::RoundToFloats(x, x1);
  y2 = y1;
  y1 = y;
  const double shifter = 6755399441055744.0; // as dsp::RoundTiesToEven
  const V4 top = V4{} + 32767.0, bottom = V4{} - 32768.0, zero = V4{};
  V4 r = (y * 32767.0 + shifter) - shifter;
  r = y > 1.0 ? top : r;
  r = y < -1.0 ? bottom : r;
  result = y != y ? zero : r;
}

void BiquadCascade::SectionQuad::StepLanes(const V4& samples, const V4Mask& active, V4& result) {
  const SectionQuad before = *this;
  V4 r;
  Step(samples, r);
  x1 = active ? x1 : before.x1;
  x2 = active ? x2 : before.x2;
  y1 = active ? y1 : before.y1;
  y2 = active ? y2 : before.y2;
  result = active ? r : result;
}

BiquadCascade::BiquadCascade(std::span<IIRFilter> filters) {
  for (auto& f : filters.first(std::min(filters.size(), kMaxFilters)))
    if (f.Enabled()) sections_[count_++] = &f.section_;
  quadCount_ = (count_ + kLanes - 1) / kLanes;
  stages_ = kLanes * quadCount_;
  for (std::size_t j = 0; j < stages_; ++j)
    quads_[j / kLanes].Load(static_cast<int>(j % kLanes), j < count_ ? *sections_[j] : kIdentity);
}

// Quad q holds filters 4q..4q + 3: its first lane takes what the last lane of the quad before
// gave kSkew steps ago, each other lane what the lane before it gave then.
void BiquadCascade::Inputs(std::size_t q, double sample, V4& in) const {
  const Outputs& then = Slot();
  const V4& own = then[q];
  in = V4{q == 0 ? sample : then[q - 1][3], own[0], own[1], own[2]};
}

// Last quad first: each reads the outputs of the quad before it before they are replaced.
void BiquadCascade::StepAll(double sample) {
  for (std::size_t q = quadCount_; q-- > 0;) {
    V4 in;
    Inputs(q, sample, in);
    quads_[q].Step(in, Slot()[q]);
  }
}

std::int16_t BiquadCascade::LastOutput() const {
  return static_cast<std::int16_t>(Slot()[quadCount_ - 1][kLanes - 1]);
}

void BiquadCascade::StepSome(double sample) {
  // Filter j is at input number step_ - j x kSkew, which exists when that is from 0 to below
  // pushed_.
  const auto busy = [this](std::size_t j) -> long long {
    return j * kSkew <= step_ && step_ - j * kSkew < pushed_ ? -1 : 0;
  };
  for (std::size_t q = quadCount_; q-- > 0;) {
    V4 in;
    Inputs(q, sample, in);
    const std::size_t j = kLanes * q;
    quads_[q].StepLanes(in, V4Mask{busy(j), busy(j + 1), busy(j + 2), busy(j + 3)}, Slot()[q]);
  }
}

bool BiquadCascade::Push(std::int16_t sample) {
  if (stages_ == 0) {
    output_ = sample;
    return true;
  }
  ++pushed_;
  if (step_ >= Latency())
    StepAll(sample);
  else
    StepSome(sample);
  const bool ready = step_ >= Latency();
  if (ready) output_ = LastOutput();
  ++step_;
  return ready;
}

void BiquadCascade::Drain(std::span<std::int16_t> rest) {
  if (stages_ == 0) return;
  // Without new samples the steps only move the filters still behind; the last filter reaches
  // the last sample at step pushed_ + Latency() - 1.
  std::size_t k = 0;
  for (; step_ < pushed_ + Latency(); ++step_) {
    StepSome(0);
    if (step_ >= Latency() && k < rest.size()) rest[k++] = LastOutput();
  }
  for (std::size_t j = 0; j < count_; ++j)
    quads_[j / kLanes].Store(static_cast<int>(j % kLanes), *sections_[j]);
}

namespace {

// One step of every quad in locals: as StepAll, with the slot of outputs given.
template <class Quad, class V, std::size_t Quads>
__attribute__((always_inline)) inline void StepLocal(Quad (&quads)[Quads], V (&slot)[Quads],
                                                     double sample) {
  for (std::size_t q = Quads; q-- > 0;) {
    const V in{q == 0 ? sample : slot[q - 1][3], slot[q][0], slot[q][1], slot[q][2]};
    quads[q].Step(in, slot[q]);
  }
}

} // namespace

// The steps at which every filter has a sample, from step_ on, with the quads and the recent
// outputs copied into locals so that the compiler can keep them in registers, kSkew steps at a
// time so that every slot is known when compiling.
template <std::size_t Quads, class Source>
__attribute__((always_inline)) inline void BiquadCascade::RunAll(std::span<std::int16_t> block,
                                                                 Source& source) {
  const std::size_t lag = Latency();
  for (; step_ % kSkew != 0 && step_ < block.size(); ++step_) {
    StepAll(source(block[step_]));
    block[step_ - lag] = LastOutput();
  }
  SectionQuad quads[Quads];
  V4 outs[kSkew][Quads];
  std::copy_n(quads_, Quads, quads);
  for (std::size_t s = 0; s < kSkew; ++s)
    std::copy_n(outs_[s], Quads, outs[s]);
  std::size_t i = step_;
  for (; i + kSkew <= block.size(); i += kSkew) {
    StepLocal(quads, outs[0], source(block[i]));
    block[i - lag] = static_cast<std::int16_t>(outs[0][Quads - 1][kLanes - 1]);
    StepLocal(quads, outs[1], source(block[i + 1]));
    block[i + 1 - lag] = static_cast<std::int16_t>(outs[1][Quads - 1][kLanes - 1]);
    StepLocal(quads, outs[2], source(block[i + 2]));
    block[i + 2 - lag] = static_cast<std::int16_t>(outs[2][Quads - 1][kLanes - 1]);
    StepLocal(quads, outs[3], source(block[i + 3]));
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

// Every sample of the block goes through the source once, in order, just before the filters
// take it in.
template <class Source>
__attribute__((always_inline)) inline void BiquadCascade::RunWith(std::span<std::int16_t> block,
                                                                  Source& source) {
  if (stages_ == 0) {
    for (auto& s : block)
      s = source(s);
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
  Drain(block.last(fill));
}

// Where the processor has them, the four lanes of a step take one instruction each.
__attribute__((target_clones("avx2", "default"))) void
BiquadCascade::Run(std::span<std::int16_t> block) {
  auto unchanged = [](std::int16_t s) { return s; };
  RunWith(block, unchanged);
}

__attribute__((target_clones("avx2", "default"))) void
BiquadCascade::Run(std::span<std::int16_t> block, PhaseShiftKernel& before) {
  // The filters take each sample some steps after the phase shifter gave it, so that their work
  // never waits on the shifter's and fills the time the shifter spends waiting on itself.
  PhaseShiftKernel shifter = before; // a local, kept in registers
  auto shifted = [&shifter](std::int16_t s) { return shifter.Next(s); };
  RunWith(block, shifted);
  before = shifter;
}

} // namespace corbelle
