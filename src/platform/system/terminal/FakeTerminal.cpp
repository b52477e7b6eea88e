/*
 * Finds the screen's last line in the recorded text: for "ab\rcd\x1b[K\n" the newline is dropped,
 * the cut after "\r" leaves "cd\x1b[K", and erasing gives "cd".
 */
#include "platform/system/terminal/FakeTerminal.h"

namespace corbelle::platform {

std::string FakeTerminal::LastLine() const {
  std::string_view text = written_;
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  const auto start = text.find_last_of("\r\n");
  std::string line(start == std::string_view::npos ? text : text.substr(start + 1));
  constexpr std::string_view kErase = "\x1b[K";
  for (auto at = line.find(kErase); at != std::string::npos; at = line.find(kErase))
    line.erase(at, kErase.size());
  return line;
}

} // namespace corbelle::platform
