#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace corbelle::rec {

// The texts a recording shows on a terminal: the line rewritten in place while it runs (elapsed
// time, file size, a level bar per channel, lost frames) and the one line left at the end.
class StatusLine {
public:
  static constexpr std::size_t kBarWidth = 20;

  struct Reading {
    std::int64_t frames = 0;
    std::int32_t rate = 0;
    std::uint64_t fileBytes = 0;
    std::vector<std::int32_t> peaks; // per channel, 0 to 32768, as the window's level bars
    bool barPerInput = false;        // the peaks are the inputs' of a take of several, "1 [..] 2"
    std::uint64_t lostFrames = 0;
    int markers = 0;
    int dropouts = 0;                // the losses marked in the take
    std::uint64_t droppedFrames = 0; // what they lost
    int part = 0;          // the file being written when the take is split; 0 when it is not
    std::string waiting;   // "waiting for sound" while the take writes nothing
    std::string ended;     // why the take ended ("stopped after 00:00:06"); "" while it runs
    std::string statement; // how a take of several inputs was aligned; "" for one input
  };

  // The bars' peaks of the take's channels' peaks (full scale 1.0): one a channel up to two, and
  // for more the loudest of the left and of the right channels as the window's bars take them
  // (ChannelBars).
  static std::vector<std::int32_t> Peaks(std::span<const float> channelPeaks,
                                         std::span<const std::string> names);
  // "0:02.5  431 KB  part 2  2 markers  L [#########           ] R [#########           ]  lost 0",
  // after "waiting for sound  " or "waiting until 21:00:00  " while nothing is written, in columns
  // - 1 characters, so that the terminal never wraps it onto a second line: the bars are as wide as
  // the rest leaves room for, up to kBarWidth, and go where that is too little; what still does
  // not fit is cut off.
  // The bars' peaks of a take of several inputs: one an input.
  static std::vector<std::int32_t> InputPeaks(std::span<const float> inputPeaks);
  static std::string Live(const Reading& reading, int columns);
  // "take.wav: 0:03.0, 132300 frames at 44100 Hz, 517 KB, 0 frames lost", ", 3 files" for a
  // split take, ", 2 markers" and ", 1 dropout, 0.3 s lost" for those it has, ", inputs aligned
  // within 1 ms; drift corrected 12 ppm" for a take of several inputs, then why it ended:
  // "; stopped after 00:00:03"
  static std::string Summary(const std::string& file, const Reading& reading);

private:
  static std::string Elapsed(const Reading& reading);
  static std::string Bar(std::int32_t peak, std::size_t width);
};

} // namespace corbelle::rec
