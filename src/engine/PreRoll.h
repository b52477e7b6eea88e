#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace corbelle {

// The last frames of input not yet written, kept so a sound-activated take can write the onset
// before the block that crossed the threshold. Its room is taken once, at the start of a take;
// a block only copies into it. It keeps bytes of whole frames of any sample format.
class PreRoll {
public:
  // Room for that many bytes (frames times the frame's bytes); 0 keeps nothing.
  void Reserve(std::size_t bytes);
  void Clear() { size_ = 0; }
  // Keeps the block's newest bytes, dropping the oldest beyond the room.
  void Push(std::span<const std::byte> block);
  // The kept bytes, oldest first, in at most two spans.
  template <typename Sink> void Drain(Sink&& sink) {
    const std::size_t begin = (head_ + ring_.size() - size_) % (ring_.empty() ? 1 : ring_.size());
    const std::size_t first = std::min(size_, ring_.size() - begin);
    if (first > 0) sink(std::span<const std::byte>(ring_.data() + begin, first));
    if (size_ > first) sink(std::span<const std::byte>(ring_.data(), size_ - first));
    size_ = 0;
  }
  std::size_t Size() const { return size_; }

private:
  std::vector<std::byte> ring_;
  std::size_t head_ = 0; // where the next byte goes
  std::size_t size_ = 0;
};

} // namespace corbelle
