#include "dsp/BiquadCascade.h"

namespace corbelle {

namespace {

using V2F = float __attribute__((vector_size(8)));

template <typename V> V Splat(double v) { return V{v, v}; }

template <typename V> V ToFloat(V v) {
  return __builtin_convertvector(__builtin_convertvector(v, V2F), V);
}

// A lane without a filter passes its input on unchanged: y = x, which rounds back exactly.
const IIRFilter::Section kIdentity{1, 0, 0, 0, 0};

} // namespace

BiquadCascade::SectionPair::SectionPair() : SectionPair(kIdentity, kIdentity) {}

BiquadCascade::SectionPair::SectionPair(const IIRFilter::Section& l, const IIRFilter::Section& r)
    : b0{l.b0, r.b0}, b1{l.b1, r.b1}, b2{l.b2, r.b2}, a1{l.a1, r.a1}, a2{l.a2, r.a2},
      x1{l.x1, r.x1}, x2{l.x2, r.x2}, y1{l.y1, r.y1}, y2{l.y2, r.y2}, out{0, 0} {}

void BiquadCascade::SectionPair::StoreLane(int lane, IIRFilter::Section& s) const {
  s.x1 = x1[lane];
  s.x2 = x2[lane];
  s.y1 = y1[lane];
  s.y2 = y2[lane];
}

BiquadCascade::V2 BiquadCascade::SectionPair::Step(V2 samples) {
  const V2 x = samples / Splat<V2>(32767);
  const V2 y = ToFloat(b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2);
  x2 = x1;
  x1 = ToFloat(x);
  y2 = y1;
  y1 = y;
  const V2 shifter = Splat<V2>(6755399441055744.0); // as dsp::RoundTiesToEven
  V2 r = (y * Splat<V2>(32767) + shifter) - shifter;
  r = y > Splat<V2>(1) ? Splat<V2>(32767) : r;
  r = y < Splat<V2>(-1) ? Splat<V2>(-32768) : r;
  return y != y ? Splat<V2>(0) : r;
}

void BiquadCascade::SectionPair::StepLanes(V2 samples, V2Mask active) {
  const SectionPair before = *this;
  const V2 r = Step(samples);
  x1 = active ? x1 : before.x1;
  x2 = active ? x2 : before.x2;
  y1 = active ? y1 : before.y1;
  y2 = active ? y2 : before.y2;
  out = active ? r : before.out;
}

BiquadCascade::BiquadCascade(std::span<IIRFilter> filters) {
  for (auto& f : filters.first(std::min(filters.size(), kMaxFilters)))
    if (f.Enabled()) sections_[count_++] = &f.section_;
  for (std::size_t j = 0; j < count_; j += 2)
    pairs_[pairCount_++] =
        SectionPair(*sections_[j], j + 1 < count_ ? *sections_[j + 1] : kIdentity);
  stages_ = 2 * pairCount_;
}

// Pair p holds filters 2p and 2p + 1: its left lane takes what filter 2p - 1 gave in the last step,
// its right lane what its own left lane gave.
BiquadCascade::V2 BiquadCascade::Input(std::size_t p, double sample) const {
  return V2{p == 0 ? sample : pairs_[p - 1].out[1], pairs_[p].out[0]};
}

// Last pair first: each reads the outputs of the pair before it from the last step.
void BiquadCascade::StepAll(double sample) {
  for (std::size_t p = pairCount_; p-- > 0;)
    pairs_[p].out = pairs_[p].Step(Input(p, sample));
}

void BiquadCascade::StepSome(double sample) {
  // Filter j is at input number step_ - j, which exists when j <= step_ and it is below pushed_.
  const auto busy = [this](std::size_t j) -> long long {
    return j <= step_ && step_ - j < pushed_ ? -1 : 0;
  };
  for (std::size_t p = pairCount_; p-- > 0;)
    pairs_[p].StepLanes(Input(p, sample), V2Mask{busy(2 * p), busy(2 * p + 1)});
}

bool BiquadCascade::Push(std::int16_t sample) {
  if (stages_ == 0) {
    output_ = sample;
    return true;
  }
  ++pushed_;
  if (step_ + 1 >= stages_)
    StepAll(sample);
  else
    StepSome(sample);
  ++step_;
  if (step_ < stages_) return false;
  output_ = static_cast<std::int16_t>(pairs_[pairCount_ - 1].out[1]);
  return true;
}

void BiquadCascade::Drain(std::span<std::int16_t> rest) {
  if (stages_ == 0) return;
  // Without new samples the steps only move the filters still behind; the last filter reaches
  // the last sample at step pushed_ + stages_ - 2.
  std::size_t k = 0;
  for (; step_ + 1 < pushed_ + stages_; ++step_) {
    StepSome(0);
    if (step_ + 1 >= stages_ && k < rest.size())
      rest[k++] = static_cast<std::int16_t>(pairs_[pairCount_ - 1].out[1]);
  }
  for (std::size_t j = 0; j < count_; ++j)
    pairs_[j / 2].StoreLane(static_cast<int>(j % 2), *sections_[j]);
}

} // namespace corbelle
