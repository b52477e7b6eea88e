#pragma once

#include "platform/codecs/soundfile/SettingChooser.h"

#include <deque>

namespace corbelle::platform {

// Answers each call with the next scripted index (a cancel when none is left) and keeps what it
// was asked.
class FakeSettingChooser final : public SettingChooser {
public:
  std::optional<std::size_t> Choose(const Request& request) override {
    requests_.push_back(request);
    if (answers_.empty()) return std::nullopt;
    const auto answer = answers_.front();
    answers_.pop_front();
    return answer;
  }

  void AnswerWith(std::optional<std::size_t> index) { answers_.push_back(index); }
  const std::vector<Request>& Requests() const { return requests_; }

private:
  std::deque<std::optional<std::size_t>> answers_;
  std::vector<Request> requests_;
};

} // namespace corbelle::platform
