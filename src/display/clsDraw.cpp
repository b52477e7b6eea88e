#include "display/clsDraw.h"

#include "common/Rounding.h"

#include <algorithm>
#include <cmath>

namespace corbelle {

namespace {

constexpr Color kBlack = Rgb(0, 0, 0);
constexpr Color kWhite = Rgb(255, 255, 255);
// The drawings read a sample in 16-bit units (v x 32768, exact for every 16-bit sample, so a
// 16-bit take draws as it always has) against a full scale of 32767.
constexpr double kUnits = 32768.0;
constexpr double kFullScale = 32767.0;
constexpr double kBandDecay = 0.07;
constexpr float kSpectrumCeiling = 0.2f;

int Round(double value) { return static_cast<int>(RoundHalfEven(value)); }

// Mean of the step samples from start, as a fraction of full scale in -1..1. Samples past the
// end of the block count as silence, so the trace never reads beyond it.
double ColumnValue(std::span<const float> samples, std::size_t start, std::int32_t step) {
  const std::size_t end = std::min(samples.size(), start + static_cast<std::size_t>(step));
  double sum = 0;
  for (std::size_t i = start; i < end; ++i)
    sum += samples[i];
  return std::clamp(sum * kUnits / step / kFullScale, -1.0, 1.0);
}

// The mean of frame i's channels; 0 for a frame the block does not hold whole.
double FrameMean(std::span<const float> samples, std::size_t i, std::size_t channels) {
  if ((i + 1) * channels > samples.size()) return 0;
  double sum = 0;
  for (std::size_t c = 0; c < channels; ++c)
    sum += samples[i * channels + c];
  return sum * kUnits / static_cast<double>(channels);
}

} // namespace

void clsDraw::DrawRect(platform::Canvas& hdc, std::int32_t left, std::int32_t top,
                       std::int32_t right, std::int32_t bottom, Color colour) {
  hdc.FillRect(left, top, right, bottom, colour);
}

void clsDraw::DrawAmplitudes(std::span<const float> samples, platform::Canvas& box,
                             std::int16_t channels) {
  const double scaleWidth = box.Width();
  const int width = Round(scaleWidth);
  const int height = Round(box.Height());
  const int mid = height / 2;
  DrawRect(box, 0, 0, width, height, kBlack);

  box.SetPenColor(kWhite);
  box.MoveTo(0, mid);
  const double highest = static_cast<double>(samples.size()) - 1.0;
  // A block shorter than half the width would give no samples per column; one is the least.
  auto step = std::max<std::int32_t>(Round(highest / scaleWidth), 1);
  if (channels > 2) step = std::max(Round(static_cast<double>(step) / channels), 1) * channels;
  const int columns = std::max(Round(scaleWidth - 3), 0);
  std::size_t read = 0;
  for (int x = 1; x <= columns; ++x) {
    const double v = ColumnValue(samples, read, step);
    read += static_cast<std::size_t>(step);
    box.LineTo(x, Round((mid - 2) * v + mid));
  }
  box.LineTo(columns + 1, mid);
  box.LineTo(columns + 2, mid);
}

void clsDraw::DrawFrequencies(std::span<const float> samples, platform::Canvas& box,
                              std::int16_t channels) {
  if (samples.size() < static_cast<std::size_t>(kPoints)) return;
  Transform(samples, channels > 1 ? static_cast<std::size_t>(channels) : 1);
  for (double& level : bands_) {
    level -= kBandDecay;
    if (level < 0) level = 0;
  }
  UpdateBands();
  box.Clear();
  DrawBands(box);
}

void clsDraw::Transform(std::span<const float> samples, std::size_t channels) {
  if (!fourier_) {
    fourier_ = std::make_unique<clsFourier>();
    fourier_->NumberOfSamples(kPoints);
    fourier_->WithTimeWindow(true);
  }
  for (std::int32_t i = 0; i < kPoints; ++i)
    fourier_->RealIn(i + 1, FrameMean(samples, static_cast<std::size_t>(i), channels));
  for (std::int32_t i = 0; i < kSpectrumPoints; ++i) {
    // 256 = a quarter of the points: a full-scale sine's peak, windowed, lies well above 0.2.
    float s = static_cast<float>(fourier_->ComplexOut(i + 1) / 256 / kFullScale);
    if (s > kSpectrumCeiling) s = kSpectrumCeiling;
    spectrum_[static_cast<std::size_t>(i)] = s / kSpectrumCeiling;
  }
}

void clsDraw::UpdateBands() {
  // One running sum for all bands: what a band gathers also lifts the bands above it, weighted
  // by a raised cosine that favours the middle of the range.
  float sum = 0.0f;
  std::size_t j = 1;
  for (int c = 0; c < kBands; ++c) {
    for (std::size_t k = 0; k < 4; ++k)
      sum += spectrum_[j + k];
    j += 5;
    const float g = 0.5f * (1.0f - std::cos(6.2831855f * static_cast<float>(c + 3) / 25.0f));
    sum = (g + 1.0f) * sum / 3.0f;
    double& level = bands_[static_cast<std::size_t>(c)];
    if (sum > level) level = sum;
    if (level > 1) level = 1;
  }
}

void clsDraw::DrawBands(platform::Canvas& box) {
  const double h = box.Height();
  for (int c = 0; c < kBands; ++c) {
    const double b = bands_[static_cast<std::size_t>(c)];
    const int top = std::max(2, std::min(Round(h), Round(h - h * b)) - 2);
    DrawRect(box, 4 * c + 4, top, 4 * c + 7, Round(h - 2), Rgb(255, Round(b * 255), 50));
  }
}

} // namespace corbelle
