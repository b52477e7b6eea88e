/*
 * Records what each chooser opened on, then takes the next answer from the queue for colours or
 * the one for fonts.
 */
#include "platform/desktop/chooser/FakeChooser.h"

namespace corbelle::platform {

namespace {

template <typename T> std::optional<T> Take(std::deque<std::optional<T>>& script) {
  if (script.empty()) return std::nullopt;
  // A queued nullopt is used up like any other answer, so a script can cancel between two choices.
  auto answer = std::move(script.front());
  script.pop_front();
  return answer;
}

} // namespace

std::optional<Color> FakeChooser::ChooseColor(Color initial, QWidget* /*owner*/) {
  colorsShown_.push_back(initial);
  return Take(colors_);
}

std::optional<Chooser::Font> FakeChooser::ChooseFont(const Font& initial, QWidget* /*owner*/) {
  fontsShown_.push_back(initial);
  return Take(fonts_);
}

} // namespace corbelle::platform
