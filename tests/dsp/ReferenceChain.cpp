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

} // namespace

ReferenceChain::ReferenceChain(const ReferenceSettings& settings) : s_(settings) {
  const double sr = s_.samplerate;
  // Echo: round(sr / 1000 x length) frames, at least one.
  const double n = std::max(1.0, Round(sr / 1000 * s_.echoMs));
  for (auto& line : delay_)
    line.assign(static_cast<std::size_t>(n), 0);

  // Phase shift: a frequency below 0 acts as 0.
  const double pi = 3.1415927f;
  const double f = s_.frequency > 0 ? s_.frequency : 0.0;
  const double p = std::pow(2.0, double{s_.sweepRange});
  wmin_ = F(f * pi / sr);
  wmax_ = F(f * pi * p / sr);
  factor_ = F(std::pow(p, 2 * double{s_.sweepRate} / sr));
  RestartPhaseShifter();

  // Equalizer: bands from 80 Hz to a third of the rate.
  const double top = Round(sr / 3);
  const float bw = F(std::log(top / 80) / 4);
  const std::size_t count = s_.gainsDb.size();
  for (std::size_t i = 0; i < count; ++i) {
    const double exponent = count == 1 ? 0.0 : double(i) / double(count - 1);
    const float centre = F(80 * std::pow(top / 80, exponent));
    Band band = DesignPeaking(s_.gainsDb[i], centre, F(sr), bw);
    const bool finite =
        Finite(band.b0) && Finite(band.b1) && Finite(band.b2) && Finite(band.a1) && Finite(band.a2);
    band.enabled = centre > 0 && centre < sr / 2 && finite && std::abs(double{band.a2}) < 1 &&
                   std::abs(double{band.a1}) < 1 + double{band.a2};
    bands_.push_back(band);
  }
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

void ReferenceChain::Process(std::span<std::int16_t> block) {
  if (s_.effects & 4) Amplify(block);
  if (s_.effects & 1) EchoBlock(block);
  if (s_.effects & 2) PhaseShift(block);
  if (s_.effects & 8) Equalize(block);
  done_ += block.size();
}

void ReferenceChain::Amplify(std::span<std::int16_t> block) const {
  const float g = F(std::pow(10.0, double{static_cast<float>(s_.amplifyDb)} / 20));
  for (auto& s : block)
    s = Clip(F(s * double{g}));
}

void ReferenceChain::EchoBlock(std::span<std::int16_t> block) {
  for (std::size_t i = 0; i < block.size(); ++i) {
    const int ch = ChannelOf(i);
    std::vector<std::int16_t>& line = delay_[ch];
    std::size_t& at = position_[ch];
    std::int16_t& s = block[i];
    const std::int32_t v = std::int32_t{s} + line[at];
    s = Clip(v);
    // round(s x factor), limited where a factor beyond +-1 would not fit
    line[at] = Clip(s * double{s_.echoAmp});
    at = (at + 1) % line.size();
  }
}

void ReferenceChain::PhaseShift(std::span<std::int16_t> block) {
  for (std::size_t i = 0; i < block.size(); ++i) {
    const int ch = ChannelOf(i);
    float* px = px_[ch];
    float* py = py_[ch];
    float& w = w_[ch];
    float& step = step_[ch];
    std::int16_t& s = block[i];
    const double x = s / 32767.0;
    const double c = (1 - double{w}) / (1 + double{w});
    double in = x + double{s_.feedback} * py[3];
    for (int k = 0; k < 4; ++k) {
      const float out = F(c * (in + py[k]) - px[k]);
      px[k] = F(in);
      py[k] = out;
      in = out;
    }
    const double out = (double{s_.wet} * py[3] + double{s_.dry} * x) * 32767;
    w = F(double{w} * step);
    if (w > wmax_)
      step = F(1 / double{factor_});
    else if (w < wmin_)
      step = factor_;
    s = Clip(F(out));
  }
  // Stages that ran out of the finite range start again from rest after the block, every
  // channel's together, so that the channels' sweeps stay in step.
  bool finite = true;
  for (int ch = 0; ch < kMaxChannels; ++ch) {
    finite = finite && Finite(w_[ch]) && Finite(step_[ch]);
    for (int k = 0; k < 4; ++k)
      finite = finite && Finite(px_[ch][k]) && Finite(py_[ch][k]);
  }
  if (!finite) RestartPhaseShifter();
}

void ReferenceChain::RestartPhaseShifter() {
  for (int ch = 0; ch < kMaxChannels; ++ch) {
    std::fill(std::begin(px_[ch]), std::end(px_[ch]), 0.0f);
    std::fill(std::begin(py_[ch]), std::end(py_[ch]), 0.0f);
    w_[ch] = wmin_;
    step_[ch] = factor_;
  }
}

void ReferenceChain::Equalize(std::span<std::int16_t> block) {
  for (Band& b : bands_) {
    if (!b.enabled) continue;
    for (std::size_t i = 0; i < block.size(); ++i) {
      const int ch = ChannelOf(i);
      std::int16_t& s = block[i];
      const double x = s / 32767.0;
      const float y = F(double{b.b0} * x + double{b.b1} * b.x1[ch] + double{b.b2} * b.x2[ch] -
                        double{b.a1} * b.y1[ch] - double{b.a2} * b.y2[ch]);
      b.x2[ch] = b.x1[ch];
      b.x1[ch] = F(x);
      b.y2[ch] = b.y1[ch];
      b.y1[ch] = y;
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
