#pragma once

#include "platform/codecs/soundfile/SettingChooser.h"

#include <deque>

namespace corbelle::platform {

// Answers each call with the next scripted index (a cancel when none is left) and keeps what it
// was asked. An answer that names no choice of the second list leaves it where it opened.
class FakeSettingChooser final : public SettingChooser {
public:
  std::optional<Answer> Choose(const Request& request) override {
    requests_.push_back(request);
    if (answers_.empty()) return std::nullopt;
    auto answer = answers_.front();
    answers_.pop_front();
    if (answer && request.beside && !answer->beside) answer->beside = request.beside->current;
    if (answer && !request.beside) answer->beside.reset();
    return answer;
  }

  void AnswerWith(std::optional<std::size_t> index) {
    answers_.push_back(index ? std::optional<Answer>(Answer{*index, std::nullopt}) : std::nullopt);
  }
  void AnswerWith(std::size_t index, std::size_t beside) {
    answers_.push_back(Answer{index, beside});
  }
  const std::vector<Request>& Requests() const { return requests_; }

private:
  std::deque<std::optional<Answer>> answers_;
  std::vector<Request> requests_;
};

} // namespace corbelle::platform
