#pragma once

#include "display/ChannelBars.h"
#include "display/clsDraw.h"
#include "display/clsSmooth.h"
#include "platform/desktop/canvas/Canvas.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace corbelle {

// The main window's live display: owns the drawing object and the two level smoothers and, on
// every tick of the 25 ms timer, redraws the four picture boxes and says what the status bar
// shows.
class LiveDisplay {
public:
  struct StatusTexts {
    std::string fileSize; // panel 1
    std::string length;   // panel 2
    bool operator==(const StatusTexts&) const = default;
  };
  // The last block as the controller keeps it: the samples at full scale +-1.0, interleaved, and
  // each channel's peak; the channels are as many as the peaks.
  struct Block {
    std::span<const float> samples;
    std::span<const float> peaks;
  };
  // A bar stays marked over for this many ticks (a second) after its last peak past full scale.
  static constexpr int kOverTicks = 40;

  LiveDisplay(platform::Canvas& picFreq, platform::Canvas& picAmpl, platform::Canvas& picVUL,
              platform::Canvas& picVUR);

  // While idle only the status texts go back to zero; the pictures stay as they are.
  // fileBytes is the size of the file being written, as its writer counts it.
  StatusTexts Tick(const Block& block, std::int32_t lngRecordedMs, bool isRecording,
                   std::uint64_t fileBytes);
  // The take's channels, by name, that the bars show from the next tick.
  void ShowChannels(ChannelBars bars) { bars_ = std::move(bars); }
  const ChannelBars& Bars() const { return bars_; }

  // A bar from the left edge, level 0..1 of the box's outer width, green through orange to red.
  void DrawLevel(platform::Canvas& box, float level);
  // Whether the side's bar shows over: a peak past full scale within the last kOverTicks ticks.
  bool Over(ChannelBars::Side side) const { return overTicks_[Index(side)] > 0; }

  static StatusTexts IdleTexts();
  // Empties both level bars: a take that ended has no level, and no over.
  void ClearLevels();

  const clsDraw& Drawer() const { return clsDrawer_; }

private:
  static std::size_t Index(ChannelBars::Side side) {
    return side == ChannelBars::Side::Left ? 0 : 1;
  }
  void DrawLevels(std::span<const float> peaks);
  void DrawSide(ChannelBars::Side side, const ChannelBars& bars, std::span<const float> peaks);

  platform::Canvas& picFreq_;
  platform::Canvas& picAmpl_;
  std::array<platform::Canvas*, 2> picVU_;
  std::array<clsSmooth, 2> clsSmooth_;
  std::array<int, 2> overTicks_{};
  ChannelBars bars_;
  clsDraw clsDrawer_;
};

} // namespace corbelle
