#include "dsp/BiquadCascade.h"

namespace corbelle {

namespace {

// A lane without a biquad passes its input on unchanged: y = x, which rounds back exactly.
const BiquadCoefficients kIdentity{1, 0, 0, 0, 0};
const BiquadState kRest{};

} // namespace

void BiquadCascade::SectionQuad::Load(std::size_t lane, const BiquadCoefficients& c,
                                      const BiquadState& s) {
  b0[lane] = c.b0, b1[lane] = c.b1, b2[lane] = c.b2, a1[lane] = c.a1, a2[lane] = c.a2;
  x1[lane] = s.x1, x2[lane] = s.x2, y1[lane] = s.y1, y2[lane] = s.y2;
}

void BiquadCascade::SectionQuad::Store(std::size_t lane, BiquadState& s) const {
  s.x1 = x1[lane], s.x2 = x2[lane], s.y1 = y1[lane], s.y2 = y2[lane];
}

void BiquadCascade::SectionQuad::StepLanes(const Doubles4& samples, const dsp::Mask4& active,
                                           Doubles4& result) {
  const SectionQuad before = *this;
  Doubles4 r;
  Step(samples, r);
  x1 = active ? x1 : before.x1;
  x2 = active ? x2 : before.x2;
  y1 = active ? y1 : before.y1;
  y2 = active ? y2 : before.y2;
  result = active ? r : result;
}

bool BiquadCascade::Add(const BiquadCoefficients& coefficients, BiquadState& state) {
  if (count_ == kMaxFilters) return false;
  const std::size_t lane = count_ % kLanes;
  if (lane == 0) { // a new quad, its lanes passing samples on until filled
    for (std::size_t k = 0; k < kLanes; ++k)
      quads_[quadCount_].Load(k, kIdentity, kRest);
    ++quadCount_;
    stages_ = kLanes * quadCount_;
  }
  quads_[quadCount_ - 1].Load(lane, coefficients, state);
  states_[count_++] = &state;
  return true;
}

// Quad q holds biquads 4q..4q + 3: its first lane takes what the last lane of the quad before
// gave kSkew steps ago, each other lane what the lane before it gave then.
void BiquadCascade::Inputs(std::size_t q, double sample, Doubles4& in) const {
  const Outputs& then = Slot();
  const Doubles4& own = then[q];
  in = Doubles4{q == 0 ? sample : then[q - 1][3], own[0], own[1], own[2]};
}

// Last quad first: each reads the outputs of the quad before it before they are replaced.
void BiquadCascade::StepAll(double sample) {
  for (std::size_t q = quadCount_; q-- > 0;) {
    Doubles4 in;
    Inputs(q, sample, in);
    quads_[q].Step(in, Slot()[q]);
  }
}

void BiquadCascade::StepSome(double sample) {
  // Biquad j is at input number step_ - j x kSkew, which exists when that is from 0 to below
  // pushed_.
  const auto busy = [this](std::size_t j) -> long long {
    return j * kSkew <= step_ && step_ - j * kSkew < pushed_ ? -1 : 0;
  };
  for (std::size_t q = quadCount_; q-- > 0;) {
    Doubles4 in;
    Inputs(q, sample, in);
    const std::size_t j = kLanes * q;
    quads_[q].StepLanes(in, dsp::Mask4{busy(j), busy(j + 1), busy(j + 2), busy(j + 3)}, Slot()[q]);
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

void BiquadCascade::Drain(StridedBlock rest) {
  if (stages_ == 0) return;
  // Without new samples the steps only move the biquads still behind; the last one reaches the
  // last sample at step pushed_ + Latency() - 1.
  std::size_t k = 0;
  for (; step_ < pushed_ + Latency(); ++step_) {
    StepSome(0);
    if (step_ >= Latency() && k < rest.size()) rest[k++] = LastOutput();
  }
  for (std::size_t j = 0; j < count_; ++j)
    quads_[j / kLanes].Store(j % kLanes, *states_[j]);
}

// Where the processor has them, the four lanes of a step take one instruction each.
CORBELLE_DSP_VERSIONS void BiquadCascade::Run(std::span<std::int16_t> block) {
  auto unchanged = [](std::int16_t s) { return s; };
  RunWith(StridedBlock(block), unchanged);
}

} // namespace corbelle
