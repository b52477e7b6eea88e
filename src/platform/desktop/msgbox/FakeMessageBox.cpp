/*
 * Logs the box, runs the hook and only then looks for an answer, so the hook can still queue the
 * one for this box.
 */
#include "platform/desktop/msgbox/FakeMessageBox.h"

namespace corbelle::platform {

int FakeMessageBox::Show(const std::string& text, const std::string& title, unsigned flags) {
  log_.push_back({text, title, flags});
  if (onShow_) onShow_(log_.back());
  // The low four bits of the flags tell which buttons the box has; other bits do not change the
  // default answer.
  if (answers_.empty()) return (flags & 0x0F) == kYesNo ? kAnswerYes : kAnswerOk;
  const int answer = answers_.front();
  answers_.pop_front();
  return answer;
}

} // namespace corbelle::platform
