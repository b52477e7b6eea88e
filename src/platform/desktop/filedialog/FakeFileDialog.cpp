/*
 * Passes all three dialogs through Next, which stores the request and takes the next answer, so
 * answers must be queued in the order the dialogs will open.
 */
#include "platform/desktop/filedialog/FakeFileDialog.h"

namespace corbelle::platform {

std::optional<FileDialog::Answer> FakeFileDialog::Next(const Request& request) {
  // Stored before the script is looked at, so a cancelled dialog leaves its request too.
  requests_.push_back(request);
  if (answers_.empty()) return std::nullopt;
  auto answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

std::optional<FileDialog::Answer> FakeFileDialog::ShowSave(const Request& request) {
  return Next(request);
}

std::optional<FileDialog::Answer> FakeFileDialog::ShowOpen(const Request& request) {
  return Next(request);
}

std::optional<std::string> FakeFileDialog::ShowFolder(const Request& request) {
  const auto answer = Next(request);
  if (!answer) return std::nullopt;
  return answer->fileName;
}

void FakeFileDialog::QueueName(const std::string& fullName) {
  const auto slash = fullName.find_last_of('/');
  // "/tmp/a.txt" gets the title "a.txt"; a name without a slash is its own title.
  QueueAnswer(Answer{fullName, slash == std::string::npos ? fullName : fullName.substr(slash + 1)});
}

} // namespace corbelle::platform
