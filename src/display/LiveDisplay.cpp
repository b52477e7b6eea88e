#include "display/LiveDisplay.h"

#include "common/Rounding.h"
#include "display/StatusFormat.h"
#include "display/modDraw.h"

#include <algorithm>

namespace corbelle {

namespace {

constexpr std::int32_t kSmoothing = 3;
// A silent channel counts as the smallest 16-bit peak, as the bars always have.
constexpr float kSilentPeak = 1.0f / 32768.0f;
constexpr Color kGreen = Rgb(0, 255, 0);
constexpr Color kOrange = Rgb(225, 168, 34);
constexpr Color kRed = Rgb(255, 0, 0);
// Over is a colour no level has (the bar runs from green to red), light and dark theme alike.
constexpr Color kOver = Rgb(255, 0, 255);
// The over mark is the last twentieth of the box's inner area.
constexpr int kOverMarkParts = 20;

} // namespace

LiveDisplay::LiveDisplay(platform::Canvas& picFreq, platform::Canvas& picAmpl,
                         platform::Canvas& picVUL, platform::Canvas& picVUR)
    : picFreq_(picFreq), picAmpl_(picAmpl), picVU_{&picVUL, &picVUR} {
  for (clsSmooth& smooth : clsSmooth_)
    smooth.SmoothNew(kSmoothing);
}

LiveDisplay::StatusTexts LiveDisplay::IdleTexts() { return {"Filesize: 0 Bytes", "Length: 0:00"}; }

LiveDisplay::StatusTexts LiveDisplay::Tick(const Block& block, std::int32_t lngRecordedMs,
                                           bool isRecording, std::uint64_t fileBytes) {
  if (!isRecording) return IdleTexts();
  const auto channels = static_cast<std::int16_t>(std::max<std::size_t>(block.peaks.size(), 1));
  clsDrawer_.DrawAmplitudes(block.samples, picAmpl_, channels);
  clsDrawer_.DrawFrequencies(block.samples, picFreq_, channels);
  DrawLevels(block.peaks);
  return {"Filesize: " + FormatBytes(static_cast<double>(fileBytes)),
          "Length: " + FormatTime(lngRecordedMs)};
}

void LiveDisplay::ClearLevels() {
  for (platform::Canvas* box : picVU_)
    box->Clear();
  overTicks_ = {};
}

void LiveDisplay::DrawLevels(std::span<const float> peaks) {
  // A block of other channels than the names given (the moment a choice changes) is shown by
  // its channels' numbers.
  const ChannelBars numbered(std::vector<std::string>(peaks.size()));
  const ChannelBars& bars = peaks.size() == bars_.Count() ? bars_ : numbered;
  DrawSide(ChannelBars::Side::Left, bars, peaks);
  DrawSide(ChannelBars::Side::Right, bars, peaks);
}

void LiveDisplay::DrawSide(ChannelBars::Side side, const ChannelBars& bars,
                           std::span<const float> peaks) {
  const std::size_t i = Index(side);
  const float peak = bars.Peak(side, peaks);
  // Only a float take, or a wide one the effects lifted, passes full scale: a 16-bit sample's
  // peak is at most 32768 / 32768.
  overTicks_[i] = peak > 1.0f ? kOverTicks : std::max(overTicks_[i] - 1, 0);
  clsSmooth_[i].SmoothAdd(std::max(peak, kSilentPeak));
  platform::Canvas& box = *picVU_[i];
  DrawLevel(box, std::min(clsSmooth_[i].SmoothGetMax(), 1.0f));
  if (overTicks_[i] == 0) return;
  const int width = box.Width();
  clsDrawer_.DrawRect(box, width - width / kOverMarkParts, 0, width, box.Height(), kOver);
}

void LiveDisplay::DrawLevel(platform::Canvas& box, float level) {
  const Color colour = GradientColor(1, level, kGreen, kOrange, kRed);
  // Without clearing, a shorter bar would leave the end of a longer one visible.
  box.Clear();
  clsDrawer_.DrawRect(box, 0, 0, static_cast<std::int32_t>(RoundHalfEven(box.OuterWidth() * level)),
                      box.OuterHeight(), colour);
}

} // namespace corbelle
