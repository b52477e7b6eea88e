#pragma once

#include "platform/desktop/chooser/Chooser.h"

#include <deque>

namespace corbelle::platform {

// Answers from a script (cancel when it is empty) and keeps what each chooser opened on.
class FakeChooser final : public Chooser {
public:
  std::optional<Color> ChooseColor(Color initial, QWidget* owner) override;
  std::optional<Font> ChooseFont(const Font& initial, QWidget* owner) override;

  void QueueColor(std::optional<Color> answer) { colors_.push_back(answer); }
  void QueueFont(std::optional<Font> answer) { fonts_.push_back(std::move(answer)); }
  const std::deque<Color>& ColorsShown() const { return colorsShown_; }
  const std::deque<Font>& FontsShown() const { return fontsShown_; }

private:
  std::deque<std::optional<Color>> colors_;
  std::deque<std::optional<Font>> fonts_;
  std::deque<Color> colorsShown_;
  std::deque<Font> fontsShown_;
};

} // namespace corbelle::platform
