#pragma once

#include "platform/codecs/acm/AcmFormatChoice.h"
#include "platform/codecs/acm/FormatChooser.h"

#include <deque>
#include <functional>
#include <optional>

namespace corbelle::platform {

// A chooser for tests: answers each call with the next scripted choice (or cancels when none is
// left or the script says so) and keeps what it was asked.
class FakeFormatChooser final : public FormatChooser {
public:
  struct Request {
    std::uintptr_t owner;
    std::string title;
    WaveFormat enumFormat;
  };

  int Choose(FormatChooseRecord& record) override;

  void AnswerWith(AcmFormatChoice choice) { answers_.emplace_back(std::move(choice)); }
  void AnswerCancel() { answers_.emplace_back(std::nullopt); }
  // Runs inside the modal call, as user input during the dialog would.
  void WhileOpen(std::function<void()> action) { whileOpen_ = std::move(action); }

  const std::vector<Request>& Requests() const { return requests_; }

private:
  std::deque<std::optional<AcmFormatChoice>> answers_;
  std::vector<Request> requests_;
  std::function<void()> whileOpen_;
};

} // namespace corbelle::platform
