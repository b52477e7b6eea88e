#include "inputs/FrameQueue.h"

#include <algorithm>

namespace corbelle {

void FrameQueue::Push(std::span<const float> samples) {
  data_.insert(data_.end(), samples.begin(), samples.end());
}

std::span<float> FrameQueue::Extend(std::size_t frames) {
  const std::size_t old = data_.size();
  data_.resize(old + frames * channels_);
  return std::span<float>(data_).subspan(old);
}

void FrameQueue::Trim(std::size_t frames) { data_.resize(data_.size() - frames * channels_); }

std::span<const float> FrameQueue::Front(std::size_t frames) const {
  return std::span<const float>(data_).subspan(head_, frames * channels_);
}

void FrameQueue::Pop(std::size_t frames) {
  head_ += std::min(frames, Frames()) * channels_;
  // Moving what is left to the front once it is at most the half keeps every frame moved at most
  // about once, and the memory at twice the most ever held.
  if (head_ >= data_.size() - head_) {
    data_.erase(data_.begin(), data_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
  }
}

} // namespace corbelle
