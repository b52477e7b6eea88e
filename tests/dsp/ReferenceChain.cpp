#include "ReferenceChain.h"

#include <algorithm>
#include <cmath>

namespace corbelle::test {

namespace {

// Kept as a float: the value in double precision, rounded to the nearest float.
float F(double v) { return static_cast<float>(v); }

// Nearest, ties to even, in the default rounding mode.
double Round(double v) { return std::nearbyint(v); }

// clip(v); a value that is not a number is silence.
std::int16_t Clip(double v) {
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  if (std::isnan(v)) return 0;
  return static_cast<std::int16_t>(Round(v));
}

bool Finite(double v) { return std::isfinite(v); }

// t of the way from a to b; a value that is not finite has no way there and takes over at once.
double Between(double a, double b, double t) {
  if (!Finite(a) || !Finite(b)) return b;
  return a + (b - a) * t;
}

} // namespace

ReferenceChain::ReferenceChain(const ReferenceSettings& settings) : s_(settings), next_(settings) {
  held_ = std::max(EchoFrames(s_), static_cast<std::size_t>(s_.samplerate));
  RestartPhaseShifter(SweepOf(s_));
  memory_.assign(s_.gainsDb.size(), {});
}

void ReferenceChain::Change(const ReferenceSettings& settings) {
  next_ = settings;
  changing_ = true;
  // A line grown for a longer delay keeps only the past the shorter one held.
  const std::size_t frames = EchoFrames(next_);
  if (frames > held_) {
    for (int ch = 0; ch < kMaxChannels; ++ch)
      lost_[ch] =
          std::max(lost_[ch], written_[ch].size() > held_ ? written_[ch].size() - held_ : 0);
    held_ = frames;
  }
}

std::size_t ReferenceChain::EchoFrames(const ReferenceSettings& s) const {
  // round(sr / 1000 x length) frames, at least one.
  return static_cast<std::size_t>(std::max(1.0, Round(s.samplerate / 1000.0 * s.echoMs)));
}

ReferenceChain::Sweep ReferenceChain::SweepOf(const ReferenceSettings& s) const {
  // A frequency below 0 acts as 0.
  const double pi = 3.1415927f;
  const double sr = s.samplerate;
  const double f = s.frequency > 0 ? s.frequency : 0.0;
  const double p = std::pow(2.0, double{s.sweepRange});
  Sweep sweep;
  sweep.wmin = F(f * pi / sr);
  sweep.wmax = F(f * pi * p / sr);
  sweep.factor = F(std::pow(p, 2 * double{s.sweepRate} / sr));
  sweep.at0Hz = f == 0;
  return sweep;
}

std::vector<ReferenceChain::Band> ReferenceChain::BandsOf(const ReferenceSettings& s) const {
  // Bands from 80 Hz to a third of the rate.
  const double sr = s.samplerate;
  const double top = Round(sr / 3);
  const float bw = F(std::log(top / 80) / 4);
  const std::size_t count = s.gainsDb.size();
  std::vector<Band> bands;
  for (std::size_t i = 0; i < count; ++i) {
    const double exponent = count == 1 ? 0.0 : double(i) / double(count - 1);
    const float centre = F(80 * std::pow(top / 80, exponent));
    Band band = DesignPeaking(s.gainsDb[i], centre, F(sr), bw);
    const bool finite =
        Finite(band.b0) && Finite(band.b1) && Finite(band.b2) && Finite(band.a1) && Finite(band.a2);
    band.enabled = centre > 0 && centre < sr / 2 && finite && std::abs(double{band.a2}) < 1 &&
                   std::abs(double{band.a1}) < 1 + double{band.a2};
    bands.push_back(band);
  }
  return bands;
}

ReferenceChain::Band ReferenceChain::DesignPeaking(double gainDb, double freq, double rate,
                                                   double bw) {
  const double twoPi = 6.2831855f, ln2 = 0.6931472f;
  const float a = F(std::pow(10.0, gainDb / 40));
  const double w0 = freq * twoPi / rate;
  const float sn = F(std::sin(w0));
  const float cs = F(std::cos(w0));
  const float t = F((ln2 / 2) * bw * w0 / sn);
  const float sinh = F((std::exp(double{t}) - std::exp(-double{t})) / 2);
  const float alpha = F(double{sn} * sinh);
  const double b0 = 1 + double{alpha} * a, b1 = -2 * double{cs}, b2 = 1 - double{alpha} * a;
  const double a0 = 1 + double{alpha} / a, a1 = -2 * double{cs}, a2 = 1 - double{alpha} / a;
  Band band;
  band.b0 = F(b0 / a0);
  band.b1 = F(b1 / a0);
  band.b2 = F(b2 / a0);
  band.a1 = F(a1 / a0);
  band.a2 = F(a2 / a0);
  return band;
}

double ReferenceChain::Ramp(std::size_t i, std::size_t size) const {
  const auto channels = static_cast<std::size_t>(s_.channels);
  const std::size_t first = done_ % channels;
  const std::size_t frames = (first + size + channels - 1) / channels;
  return double((first + i) / channels + 1) / double(frames);
}

void ReferenceChain::Process(std::span<std::int16_t> block) {
  if (s_.effects & 4) Amplify(block);
  if (s_.effects & 1) EchoBlock(block);
  if (s_.effects & 2) PhaseShift(block);
  if (s_.effects & 8) Equalize(block);
  done_ += block.size();
  s_ = next_;
  changing_ = false;
}

void ReferenceChain::Amplify(std::span<std::int16_t> block) const {
  const auto factor = [](const ReferenceSettings& s) {
    return F(std::pow(10.0, double{static_cast<float>(s.amplifyDb)} / 20));
  };
  const float from = factor(s_), to = factor(next_);
  for (std::size_t i = 0; i < block.size(); ++i) {
    const float g = F(Between(from, to, Ramp(i, block.size())));
    block[i] = Clip(F(block[i] * double{g}));
  }
}

std::int16_t ReferenceChain::Delayed(int ch, std::size_t frames) const {
  const std::size_t k = written_[ch].size();
  return k >= frames && k - frames >= lost_[ch] ? written_[ch][k - frames] : 0;
}

void ReferenceChain::EchoBlock(std::span<std::int16_t> block) {
  const std::size_t before = EchoFrames(s_), after = EchoFrames(next_);
  for (std::size_t i = 0; i < block.size(); ++i) {
    const int ch = ChannelOf(i);
    const double t = Ramp(i, block.size());
    std::int16_t& s = block[i];
    s = Clip(s + Between(Delayed(ch, before), Delayed(ch, after), t));
    // round(s x factor), limited where a factor beyond +-1 would not fit
    written_[ch].push_back(Clip(s * double{F(Between(s_.echoAmp, next_.echoAmp, t))}));
  }
}

std::int16_t ReferenceChain::Shift(Stages& st, const ReferenceSettings& s, const Sweep& sweep,
                                   std::int16_t sample) {
  const double x = sample / 32767.0;
  const double c = (1 - double{st.w}) / (1 + double{st.w});
  double in = x + double{s.feedback} * st.y[3];
  for (int k = 0; k < 4; ++k) {
    const float out = F(c * (in + st.y[k]) - st.x[k]);
    st.x[k] = F(in);
    st.y[k] = out;
    in = out;
  }
  const double out = (double{s.wet} * st.y[3] + double{s.dry} * x) * 32767;
  st.w = F(double{st.w} * st.step);
  if (st.w > sweep.wmax)
    st.step = F(1 / double{sweep.factor});
  else if (st.w < sweep.wmin)
    st.step = sweep.factor;
  return Clip(F(out));
}

// The stages the changed shifter starts from: as they are, going on the way the sweep goes, from
// the nearer end of the new range where the sweep is beyond it; from rest at 0 Hz; at the bottom
// going up at 0 Hz and from 0 Hz.
ReferenceChain::Stages ReferenceChain::Continued(const Stages& st, const Sweep& from,
                                                 const Sweep& to) const {
  Stages next = to.at0Hz ? Stages{} : st;
  if (to.at0Hz || !(st.w > 0)) {
    next.w = to.wmin;
    next.step = to.factor;
  } else {
    next.step = st.step == from.factor ? to.factor : F(1 / double{to.factor});
    if (next.w > to.wmax) next.w = to.wmax;
    if (next.w < to.wmin) next.w = to.wmin;
  }
  return next;
}

void ReferenceChain::PhaseShift(std::span<std::int16_t> block) {
  const Sweep from = SweepOf(s_), to = SweepOf(next_);
  // Settings that make the same shifter change nothing.
  const bool changing =
      changing_ && (from.wmin != to.wmin || from.wmax != to.wmax || from.factor != to.factor ||
                    from.at0Hz != to.at0Hz || s_.wet != next_.wet || s_.dry != next_.dry ||
                    s_.feedback != next_.feedback);
  Stages was[kMaxChannels], is[kMaxChannels];
  for (int ch = 0; ch < kMaxChannels; ++ch) {
    was[ch] = stages_[ch];
    is[ch] = changing ? Continued(stages_[ch], from, to) : stages_[ch];
  }
  for (std::size_t i = 0; i < block.size(); ++i) {
    const int ch = ChannelOf(i);
    const std::int16_t s = block[i];
    const std::int16_t b = Shift(is[ch], next_, to, s);
    block[i] = changing ? Clip(Between(Shift(was[ch], s_, from, s), b, Ramp(i, block.size()))) : b;
  }
  std::copy(std::begin(is), std::end(is), std::begin(stages_));
  // Stages that ran out of the finite range start again from rest after the block, every
  // channel's together, so that the channels' sweeps stay in step.
  bool finite = true;
  for (const Stages& st : stages_) {
    finite = finite && Finite(st.w) && Finite(st.step);
    for (int k = 0; k < 4; ++k)
      finite = finite && Finite(st.x[k]) && Finite(st.y[k]);
  }
  if (!finite) RestartPhaseShifter(to);
}

void ReferenceChain::RestartPhaseShifter(const Sweep& sweep) {
  for (Stages& st : stages_) {
    st = Stages{};
    st.w = sweep.wmin;
    st.step = sweep.factor;
  }
}

void ReferenceChain::Equalize(std::span<std::int16_t> block) {
  const std::vector<Band> from = BandsOf(s_), to = BandsOf(next_);
  const Band identity{1, 0, 0, 0, 0, true};
  for (std::size_t k = 0; k < to.size(); ++k) {
    if (!from[k].enabled && !to[k].enabled) continue;
    if (!from[k].enabled) memory_[k] = {}; // it starts from rest
    const Band& a = from[k].enabled ? from[k] : identity;
    const Band& b = to[k].enabled ? to[k] : identity;
    for (std::size_t i = 0; i < block.size(); ++i) {
      const int ch = ChannelOf(i);
      const double t = Ramp(i, block.size());
      Memory& m = memory_[k][static_cast<std::size_t>(ch)];
      std::int16_t& s = block[i];
      const double x = s / 32767.0;
      const float y =
          F(double{F(Between(a.b0, b.b0, t))} * x + double{F(Between(a.b1, b.b1, t))} * m.x1 +
            double{F(Between(a.b2, b.b2, t))} * m.x2 - double{F(Between(a.a1, b.a1, t))} * m.y1 -
            double{F(Between(a.a2, b.a2, t))} * m.y2);
      m.x2 = m.x1;
      m.x1 = F(x);
      m.y2 = m.y1;
      m.y1 = y;
      if (y > 1)
        s = 32767;
      else if (y < -1)
        s = -32768;
      else if (std::isnan(y))
        s = 0;
      else
        s = static_cast<std::int16_t>(Round(y * 32767.0));
    }
  }
}

} // namespace corbelle::test
