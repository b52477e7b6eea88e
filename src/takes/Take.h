#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace corbelle {

// One take of the recordings folder as the takes window lists it: a file, or the parts of a split
// take ("take-0001.wav", "take-0002.wav", ...), with the label file beside it where there is one.
struct Take {
  std::string folder;
  std::string name;               // "take.wav": the name it was recorded under
  std::vector<std::string> parts; // full paths, in the order they play
  std::string labels;             // the label file's full path, or ""
  std::string type;               // "WAV", "FLAC", ...
  std::time_t date = 0;           // when its first part was last written
  std::int64_t bytes = 0;         // all parts together
  std::int64_t frames = 0;        // all parts together, at rate
  std::uint32_t rate = 0;
  std::uint16_t channels = 0;
  std::string unreadable; // why the decoder cannot read it, or ""
  bool recording = false; // a part is being written now

  double Seconds() const { return rate == 0 ? 0.0 : static_cast<double>(frames) / rate; }
  // Every file that belongs to it: the parts, then the label file.
  std::vector<std::string> Files() const;
};

} // namespace corbelle
