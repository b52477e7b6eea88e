#pragma once

#include "platform/desktop/filedialog/FileDialog.h"

#include <deque>

namespace corbelle::platform {

// Answers from a script (cancel when it is empty) and keeps every request it was shown. The
// three dialogs share one script; the folder dialog answers with the queued full name.
class FakeFileDialog final : public FileDialog {
public:
  std::optional<Answer> ShowSave(const Request& request) override;
  std::optional<Answer> ShowOpen(const Request& request) override;
  std::optional<std::string> ShowFolder(const Request& request) override;

  void QueueAnswer(std::optional<Answer> answer) { answers_.push_back(std::move(answer)); }
  void QueueName(const std::string& fullName);
  const std::deque<Request>& Requests() const { return requests_; }

private:
  std::optional<Answer> Next(const Request& request);

  std::deque<std::optional<Answer>> answers_;
  std::deque<Request> requests_;
};

} // namespace corbelle::platform
