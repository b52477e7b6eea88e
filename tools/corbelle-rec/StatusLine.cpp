/*
 * Formats a recording's progress and its closing summary as plain text. Peaks reduces interleaved
 * samples to one value per channel for the Reading, from which Live builds the running line, with
 * a bar for each peak, and Summary the last one. Both take time and size through the same helpers,
 * so their figures read alike. No state is kept and nothing is written to the terminal here.
 */
#include "corbelle-rec/StatusLine.h"

#include "display/StatusFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace corbelle::rec {

namespace {

// The magnitude of the lowest 16-bit sample, -32768, so that one gives exactly 1.
constexpr double kFullScale = 32768.0;

std::string ChannelLabel(std::size_t channel, std::size_t channels) {
  if (channels == 1) return "M";
  if (channels == 2) return channel == 0 ? "L" : "R";
  return std::to_string(channel + 1);
}

} // namespace

std::vector<std::int32_t> StatusLine::Peaks(std::span<const std::int16_t> samples, int channels) {
  // At least one channel, as the count is a divisor below. Without samples each channel's peak
  // stays 0.
  const auto count = static_cast<std::size_t>(std::max(channels, 1));
  std::vector<std::int32_t> peaks(count, 0);
  for (std::size_t i = 0; i < samples.size(); ++i)
    peaks[i % count] = std::max(peaks[i % count], std::abs(static_cast<std::int32_t>(samples[i])));
  return peaks;
}

// Tenths of a second cut, not rounded, so the time never runs ahead of the frames.
std::string StatusLine::Elapsed(const Reading& reading) {
  // 110250 frames at 44100 Hz are 25 tenths, shown as "0:02.5". Minutes are not carried into
  // hours: one hour is "60:00.0".
  const std::int64_t tenths = reading.rate > 0 ? reading.frames * 10 / reading.rate : 0;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld.%lld", static_cast<long long>(tenths / 600),
                static_cast<long long>(tenths / 10 % 60), static_cast<long long>(tenths % 10));
  return text;
}

std::string StatusLine::Bar(std::int32_t peak) {
  // Adding 0.5 rounds to the nearest cell: a peak of 16384 fills 10 of 20, and one of 800 none.
  // The clamp keeps filled within the width, or the unsigned subtraction below would wrap.
  const auto filled = static_cast<std::size_t>(
      std::clamp(peak / kFullScale, 0.0, 1.0) * static_cast<double>(kBarWidth) + 0.5);
  // Appended piece by piece: GCC 12 at -O3 takes "[" + text for an overlapping copy.
  std::string bar(1, '[');
  bar.append(filled, '#').append(kBarWidth - filled, ' ') += ']';
  return bar;
}

std::string StatusLine::Live(const Reading& reading, int columns) {
  std::string line = Elapsed(reading) + "  " + FormatBytes(static_cast<double>(reading.fileBytes));
  if (reading.part > 0) line += "  part " + std::to_string(reading.part);
  for (std::size_t c = 0; c < reading.peaks.size(); ++c)
    line.append(c == 0 ? "  " : " ")
        .append(ChannelLabel(c, reading.peaks.size()))
        .append(" ")
        .append(Bar(reading.peaks[c]));
  line += "  lost " + std::to_string(reading.lostFrames);
  if (!reading.waiting.empty()) line += "  " + reading.waiting;
  // The cut takes from the right, so a narrow terminal loses the waiting text and the lost count
  // first.
  const auto room = static_cast<std::size_t>(std::max(columns - 1, 0));
  if (line.size() > room) line.resize(room);
  return line;
}

// Here part serves as the number of files, so a split take that ended in its first file mentions
// none.
std::string StatusLine::Summary(const std::string& file, const Reading& reading) {
  return file + ": " + Elapsed(reading) + ", " + std::to_string(reading.frames) + " frames at " +
         std::to_string(reading.rate) + " Hz, " +
         FormatBytes(static_cast<double>(reading.fileBytes)) + ", " +
         std::to_string(reading.lostFrames) + " frames lost" +
         (reading.part > 1 ? ", " + std::to_string(reading.part) + " files" : std::string()) +
         (reading.ended.empty() ? std::string() : "; " + reading.ended);
}

} // namespace corbelle::rec
