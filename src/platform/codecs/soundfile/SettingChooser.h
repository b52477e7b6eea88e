#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corbelle::platform {

// The modal chooser of a sound-file type's setting: one list of that codec's real choices (FLAC
// compression levels, Vorbis qualities, Opus and MP3 bit rates), where the type has one a second
// list beside it (FLAC's depths), with OK and Cancel. Choose blocks until the user decides; the
// event loop keeps running.
class SettingChooser {
public:
  struct List {
    std::string label; // "Bits per sample"
    std::vector<std::string> choices;
    std::size_t current = 0; // selected when the chooser opens
  };
  struct Request {
    std::uintptr_t owner = 0; // a top-level window's opaque id, 0 for none
    std::string title;        // "FLAC"
    std::string label;        // "Compression level"
    std::vector<std::string> choices;
    std::size_t current = 0; // selected when the chooser opens
    std::optional<List> beside;
  };
  // The index taken in each list; beside is nothing where the request has no second list.
  struct Answer {
    std::size_t choice = 0;
    std::optional<std::size_t> beside;
  };

  virtual ~SettingChooser() = default;
  // The choices taken, or nothing on a cancel.
  virtual std::optional<Answer> Choose(const Request& request) = 0;
};

} // namespace corbelle::platform
