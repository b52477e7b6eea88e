#include "platform/desktop/msgbox/TerminalMessageBox.h"

namespace corbelle::platform {

int TerminalMessageBox::Show(const std::string& text, const std::string& title, unsigned flags) {
  // A status line in progress is wiped first, so the message stands on a line of its own.
  const std::string wipe = terminal_->IsTerminal() ? "\r\x1b[K" : "";
  terminal_->Write(wipe + title + ": " + text + "\n");
  switch (flags & 0xF) {
  case kOkCancel:
    return kAnswerCancel;
  case kYesNo:
    return kAnswerNo;
  default:
    return kAnswerOk;
  }
}

} // namespace corbelle::platform
