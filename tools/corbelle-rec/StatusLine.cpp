/*
 * Turns a snapshot of a take into the text of the terminal's status line and of the closing
 * summary. RecSession fills a Reading, its peaks first scaled here from floats to whole numbers,
 * and passes it to Live on each tick or to Summary at the end. Both take the time from Elapsed;
 * Live also fits level bars into the terminal's width. Nothing is kept between calls, so each line
 * depends on its arguments alone.
 */
#include "corbelle-rec/StatusLine.h"

#include "display/ChannelBars.h"
#include "display/StatusFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace corbelle::rec {

namespace {

// OnBar multiplies by this and Bar divides by it, so both must use the same value. A full peak
// becomes 32768, one more than a signed 16-bit number holds.
constexpr double kFullScale = 32768.0;

std::string ChannelLabel(std::size_t channel, std::size_t channels) {
  if (channels == 1) return "M";
  if (channels == 2) return channel == 0 ? "L" : "R";
  return std::to_string(channel + 1);
}

std::int32_t OnBar(float peak) {
  return static_cast<std::int32_t>(std::lround(std::clamp(peak, 0.0f, 1.0f) * kFullScale));
}

} // namespace

std::vector<std::int32_t> StatusLine::InputPeaks(std::span<const float> inputPeaks) {
  std::vector<std::int32_t> peaks;
  for (const float peak : inputPeaks)
    peaks.push_back(OnBar(peak));
  return peaks;
}

std::vector<std::int32_t> StatusLine::Peaks(std::span<const float> channelPeaks,
                                            std::span<const std::string> names) {
  // One or two channels keep a bar each; from three on they are folded into a left and a right
  // one.
  if (channelPeaks.size() <= 2) return InputPeaks(channelPeaks);
  std::vector<std::int32_t> peaks;
  // The window's two bars, by the same sides.
  std::vector<std::string> named(names.begin(), names.end());
  // Gives each channel exactly one name: missing ones become empty, surplus ones are dropped.
  named.resize(channelPeaks.size());
  const ChannelBars bars(std::move(named));
  for (const auto side : {ChannelBars::Side::Left, ChannelBars::Side::Right})
    peaks.push_back(OnBar(bars.Peak(side, channelPeaks)));
  return peaks;
}

// Tenths of a second cut, not rounded, so the time never runs ahead of the frames.
std::string StatusLine::Elapsed(const Reading& reading) {
  // Multiplying before dividing keeps the tenths: 66150 frames at 44100 Hz give 15, shown as
  // 0:01.5. Minutes run on past 59, as there is no hours field.
  const std::int64_t tenths = reading.rate > 0 ? reading.frames * 10 / reading.rate : 0;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld.%lld", static_cast<long long>(tenths / 600),
                static_cast<long long>(tenths / 10 % 60), static_cast<long long>(tenths % 10));
  return text;
}

std::string StatusLine::Bar(std::int32_t peak, std::size_t width) {
  // Adding 0.5 before the cut rounds to the nearest cell: 16384 at width 5 fills 3. The clamp
  // keeps filled within width, so the unsigned subtraction below cannot wrap.
  const auto filled = static_cast<std::size_t>(
      std::clamp(peak / kFullScale, 0.0, 1.0) * static_cast<double>(width) + 0.5);
  // Appended piece by piece: GCC 12 at -O3 takes "[" + text for an overlapping copy.
  std::string bar(1, '[');
  bar.append(filled, '#').append(width - filled, ' ') += ']';
  return bar;
}

// The bars take the room the texts leave, up to kBarWidth each; below kNarrowestBar they go.
std::string StatusLine::Live(const Reading& reading, int columns) {
  constexpr std::size_t kNarrowestBar = 4;
  std::string line = reading.waiting.empty() ? std::string() : reading.waiting + "  ";
  line += Elapsed(reading) + "  " + FormatBytes(static_cast<double>(reading.fileBytes));
  if (reading.part > 0) line += "  part " + std::to_string(reading.part);
  if (reading.markers > 0) line += "  " + FormatMarkers(reading.markers);
  const std::string lost = "  lost " + std::to_string(reading.lostFrames);
  const std::size_t channels = reading.peaks.size();
  std::vector<std::string> labels;
  std::size_t framing = 0; // of the bars: their separators, labels and brackets
  for (std::size_t c = 0; c < channels; ++c) {
    // A take of several inputs has a bar an input, numbered in the inputs' order.
    const std::string label =
        reading.barPerInput ? std::to_string(c + 1) : ChannelLabel(c, channels);
    labels.push_back(std::string(c == 0 ? "  " : " ") + label + " ");
    framing += labels.back().size() + 2;
  }
  // One column stays free, as a line that wrapped could not be overwritten from its start by a
  // carriage return.
  const auto room = static_cast<std::size_t>(std::max(columns - 1, 0));
  const std::size_t taken = line.size() + lost.size() + framing;
  // The comparison comes before the unsigned subtraction, which would otherwise wrap to a huge
  // width. With 79 columns of room, 41 taken and two bars, each may have 19, subject to kBarWidth.
  const std::size_t width =
      channels > 0 && room > taken ? std::min(kBarWidth, (room - taken) / channels) : 0;
  if (width >= kNarrowestBar)
    for (std::size_t c = 0; c < channels; ++c)
      line.append(labels[c]).append(Bar(reading.peaks[c], width));
  line += lost;
  if (line.size() > room) line.resize(room);
  return line;
}

std::string StatusLine::Summary(const std::string& file, const Reading& reading) {
  return file + ": " + Elapsed(reading) + ", " + std::to_string(reading.frames) + " frames at " +
         std::to_string(reading.rate) + " Hz, " +
         FormatBytes(static_cast<double>(reading.fileBytes)) + ", " +
         std::to_string(reading.lostFrames) + " frames lost" +
         (reading.part > 1 ? ", " + std::to_string(reading.part) + " files" : std::string()) +
         (reading.markers > 0 ? ", " + FormatMarkers(reading.markers) : std::string()) +
         (reading.dropouts > 0
              ? ", " + FormatDropouts(reading.dropouts, reading.droppedFrames, reading.rate)
              : std::string()) +
         (reading.statement.empty() ? std::string() : ", " + reading.statement) +
         (reading.ended.empty() ? std::string() : "; " + reading.ended);
}

} // namespace corbelle::rec
