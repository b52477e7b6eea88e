/*
 * Carries one input's blocks from capture to the frames the take can join. Blocks pile up in
 * waiting_ until Begin fixes the take's start; from then on Add hands each block straight to Pass,
 * which cuts off the frames still to be dropped and sends the rest to ready_, through the
 * resampler where there is one. Begin needs an earlier Add, since it reads the moment that the
 * first block set.
 */
#include "inputs/InputTrack.h"

#include <algorithm>
#include <cmath>

namespace corbelle {

namespace {

// Output room for a resampler call beyond its input: the ratio is within 0.1 % of 1.
constexpr std::size_t kRoomPerMille = 2;
constexpr std::size_t kRoomFrames = 64;

} // namespace

InputTrack::InputTrack(InputShape shape, int rate, std::unique_ptr<platform::Resampler> resampler,
                       std::size_t rampFrames)
    : shape_(std::move(shape)), rate_(rate), resampler_(std::move(resampler)),
      gain_(shape_.gainDb, rampFrames), waiting_(static_cast<std::size_t>(shape_.channels)),
      ready_(static_cast<std::size_t>(shape_.channels)) {}

void InputTrack::Add(std::span<const float> samples, InputTime captured) {
  if (!first_) {
    first_ = captured;
  }
  const auto frames = samples.size() / static_cast<std::size_t>(shape_.channels);
  // Reckoned afresh from each block's own moment, so rounding does not add up over a long take.
  end_ = captured + std::chrono::duration_cast<InputClock::duration>(
                        std::chrono::duration<double>(static_cast<double>(frames) / rate_));
  if (begun_) {
    Pass(samples);
  } else {
    waiting_.Push(samples);
  }
}

void InputTrack::Begin(InputTime takeStart) {
  begun_ = true;
  const double early = std::chrono::duration<double>(takeStart - *first_).count();
  // An input that began 10 ms before the take at 48000 Hz drops 480 frames; the floor of 0 keeps a
  // negative lead from wrapping around in the unsigned count.
  drop_ = static_cast<std::size_t>(std::max(0L, std::lround(early * rate_)));
  Pass(waiting_.Front(waiting_.Frames()));
  waiting_.Pop(waiting_.Frames());
}

void InputTrack::Pass(std::span<const float> samples) {
  const auto channels = static_cast<std::size_t>(shape_.channels);
  // The drop may outlast a block: with 480 frames to drop, a block of 300 goes whole and leaves
  // 180 for the next.
  const std::size_t dropped = std::min(drop_, samples.size() / channels);
  drop_ -= dropped;
  samples = samples.subspan(dropped * channels);
  if (resampler_) {
    Resample(samples);
  } else {
    ready_.Push(samples);
  }
}

void InputTrack::Resample(std::span<const float> samples) {
  const auto channels = static_cast<std::size_t>(shape_.channels);
  while (!samples.empty()) {
    const std::size_t frames = samples.size() / channels;
    // For 1000 frames this is 1000 + 2 + 64 = 1066. Below 500 frames the middle term divides down
    // to 0, and the fixed frames alone give the slack.
    const std::size_t room = frames + frames * kRoomPerMille / 1000 + kRoomFrames;
    const platform::ResampledFrames done = resampler_->Process(samples, ready_.Extend(room));
    ready_.Trim(room - done.produced);
    consumed_ += static_cast<double>(done.consumed);
    produced_ += static_cast<double>(done.produced);
    samples = samples.subspan(done.consumed * channels);
    // A call that neither took nor gave anything would be repeated with the same samples forever.
    if (done.consumed == 0 && done.produced == 0) {
      break;
    }
  }
}

void InputTrack::SetRatio(double inputPerOutput) {
  if (resampler_) {
    resampler_->SetRatio(inputPerOutput);
  }
}

// From what the resampler did rather than the ratios it was given: the frames it holds inside
// (half its filter) count as taken, a part in a million over ten minutes.
double InputTrack::DriftPpm() const {
  // 1000100 frames taken for 1000000 given is 100 ppm. Without a resampler nothing is counted, so
  // the answer is 0.
  return produced_ > 0.0 ? (consumed_ / produced_ - 1.0) * 1e6 : 0.0;
}

} // namespace corbelle
