#pragma once

#include "display/clsDraw.h"
#include "display/clsSmooth.h"
#include "platform/desktop/canvas/Canvas.h"

#include <cstdint>
#include <span>
#include <string>

namespace corbelle {

// The largest absolute sample at start, start + step, ... (step at least 1); 0 when start lies
// beyond the block.
std::int32_t ChannelPeak(std::span<const std::int16_t> samples, std::int32_t start,
                         std::int32_t step);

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

  LiveDisplay(platform::Canvas& picFreq, platform::Canvas& picAmpl, platform::Canvas& picVUL,
              platform::Canvas& picVUR);

  // While idle only the status texts go back to zero; the pictures stay as they are.
  // fileBytes is the size of the file being written, as its writer counts it.
  StatusTexts Tick(std::span<const std::int16_t> intSamples, std::int32_t lngRecordedMs,
                   bool isRecording, bool stereo, std::uint64_t fileBytes);

  // A bar from the left edge, level 0..1 of the box's outer width, green through orange to red.
  void DrawLevel(platform::Canvas& box, float level);

  static StatusTexts IdleTexts();
  // Empties both level bars: a take that ended has no level.
  void ClearLevels();

  const clsDraw& Drawer() const { return clsDrawer_; }

private:
  void DrawLevels(std::span<const std::int16_t> samples, bool stereo);

  platform::Canvas& picFreq_;
  platform::Canvas& picAmpl_;
  platform::Canvas& picVUL_;
  platform::Canvas& picVUR_;
  clsSmooth clsSmoothL_;
  clsSmooth clsSmoothR_;
  clsDraw clsDrawer_;
};

} // namespace corbelle
