#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace corbelle {

// Interleaved float frames waiting in order: written at the back, read and dropped at the front.
class FrameQueue {
public:
  explicit FrameQueue(std::size_t channels) : channels_(channels) {}

  std::size_t Channels() const { return channels_; }
  std::size_t Frames() const { return (data_.size() - head_) / channels_; }

  void Push(std::span<const float> samples);
  // Room for `frames` more at the back, to be written and then cut to what was written (Trim).
  std::span<float> Extend(std::size_t frames);
  // Gives back the last `frames` of the room Extend made.
  void Trim(std::size_t frames);
  std::span<const float> Front(std::size_t frames) const;
  void Pop(std::size_t frames);

private:
  std::size_t channels_;
  std::vector<float> data_;
  std::size_t head_ = 0;
};

} // namespace corbelle
