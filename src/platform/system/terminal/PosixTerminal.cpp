/*
 * Queries the descriptor on each call, so a resized window shows in the next Columns; Write loops
 * because one call may take only part of the text.
 */
#include "platform/system/terminal/PosixTerminal.h"

#include <cerrno>
#include <sys/ioctl.h>
#include <unistd.h>

namespace corbelle::platform {

bool PosixTerminal::IsTerminal() const { return ::isatty(fd_) == 1; }

int PosixTerminal::Columns() const {
  winsize size{};
  // Some terminals report a width of 0, which is no usable width.
  if (::ioctl(fd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return kDefaultColumns;
  return size.ws_col;
}

void PosixTerminal::Write(std::string_view text) {
  while (!text.empty()) {
    const auto written = ::write(fd_, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

} // namespace corbelle::platform
