#pragma once

#include "platform/system/file/FileSystem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace corbelle {

// The moments of one take: the markers the user drops ("Marker 1", "Marker 2"... unless given a
// text) and the capture's dropouts ("Dropout 0.25 s"), each at its frame of the take, counted
// across all of its files. Each is appended to the take's label file as it comes and reaches the
// disk at once, so a take killed by the system keeps every one: one line a marker in the label
// format audio editors import, start, end and text separated by tabs, the times in seconds.
class TakeMarkers {
public:
  enum class Kind { Marker, Dropout };
  struct Entry {
    std::int64_t frame = 0;
    std::string text;
    Kind kind = Kind::Marker;
  };

  // The label file beside a take of that name: its extension replaced by "txt" ("take.txt"), or
  // ".txt" added to a name without one; "" for standard output ("-").
  static std::string LabelFileName(const std::string& takeName);
  // "Dropout 0.25 s" for that many seconds lost.
  static std::string DropoutText(double seconds);

  // Starts afresh for a take at that rate. The label file is made at the first marker, replacing
  // a file of its name; without files or a name there is none.
  void Begin(std::shared_ptr<platform::FileSystem> files, std::string labelFile, std::int32_t rate);
  // The take is over; the label file is closed.
  void End();
  // A text of "" is numbered; tabs and line breaks in a text become spaces.
  const Entry& AddMarker(std::int64_t frame, const std::string& text = {});
  const Entry& AddDropout(std::int64_t frame, std::uint64_t framesLost);

  const std::vector<Entry>& All() const { return entries_; }
  int MarkerCount() const { return markers_; }
  int DropoutCount() const { return dropouts_; }
  std::uint64_t FramesLost() const { return framesLost_; }
  const std::string& LabelFile() const { return labelFile_; }
  // Why the label file could not be made or written, or "" while it could.
  const std::string& LabelError() const { return labelError_; }

private:
  const Entry& Add(Entry entry);
  void Append(const Entry& entry);

  std::shared_ptr<platform::FileSystem> files_;
  std::string labelFile_;
  std::unique_ptr<platform::File> label_;
  std::string labelError_;
  std::int32_t rate_ = 0;
  std::vector<Entry> entries_;
  int markers_ = 0;
  int dropouts_ = 0;
  std::uint64_t framesLost_ = 0;
};

} // namespace corbelle
