#include "display/ChannelBars.h"

#include <algorithm>
#include <cctype>

namespace corbelle {

namespace {

// Whether the name holds the word ("Left" in "Front Left" or "Front Left-of-center"), in any case.
bool HasWord(const std::string& name, const std::string& word) {
  std::string lower(name.size(), ' ');
  std::transform(name.begin(), name.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (std::size_t at = lower.find(word); at != std::string::npos; at = lower.find(word, at + 1)) {
    const std::size_t end = at + word.size();
    const bool starts = at == 0 || !std::isalpha(static_cast<unsigned char>(lower[at - 1]));
    const bool ends = end == lower.size() || !std::isalpha(static_cast<unsigned char>(lower[end]));
    if (starts && ends) return true;
  }
  return false;
}

} // namespace

ChannelBars::ChannelBars(std::vector<std::string> names) : names_(std::move(names)) {
  const std::size_t count = names_.size();
  if (count <= 2) {
    if (count > 0) left_ = {0};
    if (count > 0) right_ = {count - 1};
    return;
  }
  for (std::size_t c = 0; c < count; ++c) {
    const bool left = HasWord(names_[c], "left");
    const bool right = HasWord(names_[c], "right");
    const bool byTurn = left == right;
    ((byTurn ? c % 2 == 0 : left) ? left_ : right_).push_back(c);
  }
  if (!left_.empty() && !right_.empty()) return;
  left_.clear();
  right_.clear();
  for (std::size_t c = 0; c < count; ++c)
    (c % 2 == 0 ? left_ : right_).push_back(c);
}

float ChannelBars::Peak(Side side, std::span<const float> peaks) const {
  float peak = 0.0f;
  for (const std::size_t c : Shown(side))
    if (c < peaks.size()) peak = std::max(peak, peaks[c]);
  return peak;
}

std::string ChannelBars::Describe(Side side) const {
  std::string text;
  for (const std::size_t c : Shown(side)) {
    if (!text.empty()) text += ", ";
    text += names_[c].empty() ? "Channel " + std::to_string(c + 1) : names_[c];
  }
  return text;
}

} // namespace corbelle
