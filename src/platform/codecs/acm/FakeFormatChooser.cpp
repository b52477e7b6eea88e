/*
 * Plays back queued answers in order, writing a chosen record and its texts into the caller's
 * fields as a real chooser would.
 */
#include "platform/codecs/acm/FakeFormatChooser.h"

#include <algorithm>
#include <cstring>

namespace corbelle::platform {

namespace {

template <std::size_t N> void CopyText(const std::string& text, std::array<char, N>& field) {
  field.fill('\0');
  // Copying at most N - 1 bytes keeps the final NUL; longer text is cut.
  std::memcpy(field.data(), text.data(), std::min(text.size(), N - 1));
}

} // namespace

int FakeFormatChooser::Choose(FormatChooseRecord& record) {
  requests_.push_back({record.owner, record.title, record.enumFormat});
  // Runs before the queue is read, so the action can still supply this call's answer.
  if (whileOpen_) whileOpen_();
  if (answers_.empty()) return kCancelled;
  const auto answer = std::move(answers_.front());
  answers_.pop_front();
  if (!answer) return kCancelled;
  const auto bytes = answer->record.Serialize();
  if (bytes.size() > record.buffer.size()) return kCancelled;
  std::copy(bytes.begin(), bytes.end(), record.buffer.begin());
  CopyText(answer->formatTag, record.formatTag);
  CopyText(answer->format, record.format);
  return kChosen;
}

} // namespace corbelle::platform
