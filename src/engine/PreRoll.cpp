/*
 * Fills the ring that Drain empties, overwriting the oldest bytes first.
 */
#include "engine/PreRoll.h"

#include <algorithm>

namespace corbelle {

void PreRoll::Reserve(std::size_t bytes) {
  ring_.assign(bytes, std::byte{0});
  head_ = 0;
  size_ = 0;
}

void PreRoll::Push(std::span<const std::byte> block) {
  if (ring_.empty()) return;
  if (block.size() >= ring_.size()) block = block.last(ring_.size());
  // With room for 8, head_ at 6 and 5 bytes, 2 go to the end, 3 to the front, and head_ becomes 3.
  const std::size_t first = std::min(block.size(), ring_.size() - head_);
  std::copy_n(block.begin(), first, ring_.begin() + static_cast<std::ptrdiff_t>(head_));
  std::copy(block.begin() + static_cast<std::ptrdiff_t>(first), block.end(), ring_.begin());
  head_ = (head_ + block.size()) % ring_.size();
  size_ = std::min(ring_.size(), size_ + block.size());
}

} // namespace corbelle
