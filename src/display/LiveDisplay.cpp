#include "display/LiveDisplay.h"

#include "common/Rounding.h"
#include "display/StatusFormat.h"
#include "display/modDraw.h"

#include <algorithm>
#include <cstdlib>

namespace corbelle {

namespace {

constexpr std::int32_t kSmoothing = 3;
constexpr float kLevelScale = 32768.0f;
constexpr Color kGreen = Rgb(0, 255, 0);
constexpr Color kOrange = Rgb(225, 168, 34);
constexpr Color kRed = Rgb(255, 0, 0);

std::int32_t NonZero(std::int32_t peak) { return peak == 0 ? 1 : peak; }

} // namespace

std::int32_t ChannelPeak(std::span<const std::int16_t> samples, std::int32_t start,
                         std::int32_t step) {
  std::int32_t peak = 0;
  for (std::size_t i = static_cast<std::size_t>(std::max(start, 0)); i < samples.size();
       i += static_cast<std::size_t>(step))
    peak = std::max(peak, std::abs(static_cast<std::int32_t>(samples[i])));
  return peak;
}

LiveDisplay::LiveDisplay(platform::Canvas& picFreq, platform::Canvas& picAmpl,
                         platform::Canvas& picVUL, platform::Canvas& picVUR)
    : picFreq_(picFreq), picAmpl_(picAmpl), picVUL_(picVUL), picVUR_(picVUR) {
  clsSmoothL_.SmoothNew(kSmoothing);
  clsSmoothR_.SmoothNew(kSmoothing);
}

LiveDisplay::StatusTexts LiveDisplay::IdleTexts() { return {"Filesize: 0 Bytes", "Length: 0:00"}; }

LiveDisplay::StatusTexts LiveDisplay::Tick(std::span<const std::int16_t> intSamples,
                                           std::int32_t lngRecordedMs, bool isRecording,
                                           bool stereo, std::uint64_t fileBytes) {
  if (!isRecording) return IdleTexts();
  clsDrawer_.DrawAmplitudes(intSamples, picAmpl_);
  clsDrawer_.DrawFrequencies(intSamples, picFreq_, stereo ? 2 : 1);
  DrawLevels(intSamples, stereo);
  return {"Filesize: " + FormatBytes(static_cast<double>(fileBytes)),
          "Length: " + FormatTime(lngRecordedMs)};
}

void LiveDisplay::ClearLevels() {
  picVUL_.Clear();
  picVUR_.Clear();
}

void LiveDisplay::DrawLevels(std::span<const std::int16_t> samples, bool stereo) {
  std::int32_t left = 0;
  std::int32_t right = 0;
  if (stereo) {
    left = ChannelPeak(samples, 0, 2);
    right = ChannelPeak(samples, 1, 2);
  } else {
    left = right = ChannelPeak(samples, 0, 1);
  }
  // A silent channel counts as the smallest peak, 1.
  clsSmoothL_.SmoothAdd(static_cast<float>(NonZero(left)));
  clsSmoothR_.SmoothAdd(static_cast<float>(NonZero(right)));
  DrawLevel(picVUL_, clsSmoothL_.SmoothGetMax() / kLevelScale);
  DrawLevel(picVUR_, clsSmoothR_.SmoothGetMax() / kLevelScale);
}

void LiveDisplay::DrawLevel(platform::Canvas& box, float level) {
  const Color colour = GradientColor(1, level, kGreen, kOrange, kRed);
  box.Clear();
  clsDrawer_.DrawRect(box, 0, 0, static_cast<std::int32_t>(RoundHalfEven(box.OuterWidth() * level)),
                      box.OuterHeight(), colour);
}

} // namespace corbelle
