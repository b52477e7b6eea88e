#pragma once

#include <string_view>

namespace corbelle::platform {

// The program's standard error as a place for a status line: whether a person watches it (it is
// a terminal, not a file, a pipe or a log), how wide it is, and the writing itself.
class Terminal {
public:
  static constexpr int kDefaultColumns = 80;

  virtual ~Terminal() = default;
  virtual bool IsTerminal() const = 0;
  // The terminal's width in characters; kDefaultColumns when it cannot tell.
  virtual int Columns() const = 0;
  virtual void Write(std::string_view text) = 0;
};

} // namespace corbelle::platform
