#pragma once

#include "platform/system/terminal/Terminal.h"

#include <string>

namespace corbelle::platform {

// Keeps everything written, as the screen would receive it.
class FakeTerminal final : public Terminal {
public:
  explicit FakeTerminal(bool isTerminal = true, int columns = kDefaultColumns)
      : isTerminal_(isTerminal), columns_(columns) {}

  bool IsTerminal() const override { return isTerminal_; }
  int Columns() const override { return columns_; }
  void Write(std::string_view text) override { written_ += text; }

  const std::string& Written() const { return written_; }
  // What a terminal shows on its last line: the text after the last newline or carriage
  // return, without the erasures ("\x1b[K"), which show nothing; a line that was ended shows as
  // the one before.
  std::string LastLine() const;

private:
  bool isTerminal_;
  int columns_;
  std::string written_;
};

} // namespace corbelle::platform
