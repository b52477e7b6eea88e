#pragma once

#include "platform/system/terminal/Terminal.h"

namespace corbelle::platform {

// A file descriptor of this process, standard error unless another is given.
class PosixTerminal final : public Terminal {
public:
  explicit PosixTerminal(int fd = 2) : fd_(fd) {}

  bool IsTerminal() const override;
  int Columns() const override;
  // Writes all of it unless the descriptor fails (a closed terminal): a status line is not worth
  // ending the recording for.
  void Write(std::string_view text) override;

private:
  int fd_;
};

} // namespace corbelle::platform
