#pragma once

#include "common/Color.h"
#include "display/clsFourier.h"
#include "platform/desktop/canvas/Canvas.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace corbelle {

// Draws the live views from a block of interleaved samples at full scale +-1.0, whatever the
// take's depth: the oscilloscope and the spectrum, whose 22 band levels hold their peaks from
// frame to frame. Both show the mean of the channels.
class clsDraw {
public:
  static constexpr int kBands = 22;

  // A solid rectangle; the right and bottom edges stay unpainted.
  void DrawRect(platform::Canvas& hdc, std::int32_t left, std::int32_t top, std::int32_t right,
                std::int32_t bottom, Color colour);
  // A white trace of the block's averages on black; positive samples lie below the centre line.
  // A column's average takes whole frames where there are more than two channels (a stereo
  // block's step of an even number of samples already does).
  void DrawAmplitudes(std::span<const float> samples, platform::Canvas& box,
                      std::int16_t channels = 1);
  // 22 bars over the transform of the first 1024 frames, each the mean of its channels, so a tone
  // shows at the same bar in mono and stereo; frames the block lacks count as silence. A block
  // of fewer than 1024 samples leaves the box as is.
  void DrawFrequencies(std::span<const float> samples, platform::Canvas& box,
                       std::int16_t channels = 1);

  double BandLevel(int band) const { return bands_.at(static_cast<std::size_t>(band)); }

private:
  static constexpr std::int32_t kPoints = 1024;
  static constexpr std::int32_t kSpectrumPoints = kPoints / 2 + 1;

  void Transform(std::span<const float> samples, std::size_t channels);
  void UpdateBands();
  void DrawBands(platform::Canvas& box);

  std::array<double, kBands> bands_{};
  std::array<float, kSpectrumPoints> spectrum_{};
  std::unique_ptr<clsFourier> fourier_;
};

} // namespace corbelle
