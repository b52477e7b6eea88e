/*
 * Cuts the last line out of the recorded text: "ab\rcd\n" gives "cd", and escape sequences stay as
 * written.
 */
#include "platform/terminal/FakeTerminal.h"

namespace corbelle::platform {

std::string FakeTerminal::LastLine() const {
  std::string_view text = written_;
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  const auto start = text.find_last_of("\r\n");
  return std::string(start == std::string_view::npos ? text : text.substr(start + 1));
}

} // namespace corbelle::platform
