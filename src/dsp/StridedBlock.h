#pragma once

#include "dsp/ChainEffect.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace corbelle {

// One channel of an interleaved block: every stride-th sample from the first. With a stride of 1
// it is the whole block.
template <class Sample> class StridedBlockOf {
public:
  StridedBlockOf(std::span<Sample> block, std::size_t first, std::size_t stride)
      : data_(block.data() + first), stride_(stride),
        count_(block.size() > first ? (block.size() - first + stride - 1) / stride : 0) {}
  explicit StridedBlockOf(std::span<Sample> block) : StridedBlockOf(block, 0, 1) {}

  // The samples of one channel of a block of the given channel count.
  static StridedBlockOf Channel(const ChainBlockOf<Sample>& block, std::size_t channel,
                                std::size_t channels) {
    const std::size_t first = static_cast<std::size_t>(block.firstChannel) % channels;
    return StridedBlockOf(block.samples, (channel + channels - first) % channels, channels);
  }

  std::size_t size() const { return count_; }
  Sample& operator[](std::size_t i) const { return data_[i * stride_]; }

  // The last n samples of this view.
  StridedBlockOf Last(std::size_t n) const {
    return StridedBlockOf(data_ + (count_ - n) * stride_, stride_, n);
  }

private:
  StridedBlockOf(Sample* data, std::size_t stride, std::size_t count)
      : data_(data), stride_(stride), count_(count) {}

  Sample* data_;
  std::size_t stride_;
  std::size_t count_;
};

using StridedBlock = StridedBlockOf<std::int16_t>;

// How many pairs of neighbouring channels of a block of 3 to 8 channels an effect runs through
// its stereo loop, two channels in the lanes of one vector: all of them where the block is whole
// frames from the first channel, as captured; none where it is cut inside a frame. A channel left
// over, and every channel of a cut block, goes on its own. Pair p is channels 2p and 2p + 1: a
// StridedBlockOf(block.samples, 2p, channels) of its frames' first samples.
template <class Sample>
std::size_t ChannelPairs(const ChainBlockOf<Sample>& block, std::size_t channels) {
  const bool whole = block.firstChannel == 0 && block.samples.size() % channels == 0;
  return channels > 2 && whole ? channels / 2 : 0;
}

} // namespace corbelle
