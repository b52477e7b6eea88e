#pragma once

#include "common/WaveFormat.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace corbelle::platform {

// What the chooser is asked and what it answers, laid out as the encoder hands it over: a record
// buffer that starts with the format to enumerate conversions from and receives the chosen record,
// and two fixed text fields that receive the chosen format's words, NUL-terminated.
struct FormatChooseRecord {
  static constexpr std::size_t kBufferSize = 131072;
  static constexpr std::size_t kFormatTagChars = 48;
  static constexpr std::size_t kFormatChars = 128;

  // The owner of the modal chooser: a top-level window's opaque id, 0 for none.
  std::uintptr_t owner = 0;
  std::string title;
  // The chooser lists only formats this one converts into.
  WaveFormat enumFormat;
  std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(kBufferSize, 0);
  std::array<char, kFormatTagChars> formatTag{};
  std::array<char, kFormatChars> format{};
};

// The modal format chooser. Choose blocks until the user decides; the event loop keeps running.
class FormatChooser {
public:
  static constexpr int kChosen = 0;
  static constexpr int kCancelled = 1;

  virtual ~FormatChooser() = default;

  // kChosen with the record at the start of the buffer and the two texts filled; any other value
  // (cancel, failure) leaves the buffer and texts to be ignored.
  virtual int Choose(FormatChooseRecord& record) = 0;
};

} // namespace corbelle::platform
