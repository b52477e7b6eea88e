#pragma once

#include "platform/desktop/msgbox/MessageBox.h"

#include <deque>
#include <functional>
#include <vector>

namespace corbelle::platform {

// Logs every box and answers from a script (OK, or Yes, when the script is empty).
class FakeMessageBox final : public MessageBox {
public:
  struct Shown {
    std::string text;
    std::string title;
    unsigned flags;
  };

  int Show(const std::string& text, const std::string& title, unsigned flags) override;

  void QueueAnswer(int answer) { answers_.push_back(answer); }
  // Runs while the box would be open (a modal loop goes on delivering messages meanwhile).
  void OnShow(std::function<void(const Shown&)> hook) { onShow_ = std::move(hook); }

  const std::vector<Shown>& Log() const { return log_; }
  void Clear() { log_.clear(); }

private:
  std::vector<Shown> log_;
  std::deque<int> answers_;
  std::function<void(const Shown&)> onShow_;
};

} // namespace corbelle::platform
