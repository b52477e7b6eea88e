#pragma once

#include "platform/filedialog/FileDialog.h"

#include <deque>

namespace corbelle::platform {

// Answers from a script (cancel when it is empty) and keeps every request it was shown.
class FakeFileDialog final : public FileDialog {
public:
  std::optional<Answer> ShowSave(const SaveRequest& request) override;

  void QueueAnswer(std::optional<Answer> answer) { answers_.push_back(std::move(answer)); }
  void QueueName(const std::string& fullName);
  const std::deque<SaveRequest>& Requests() const { return requests_; }

private:
  std::deque<std::optional<Answer>> answers_;
  std::deque<SaveRequest> requests_;
};

} // namespace corbelle::platform
