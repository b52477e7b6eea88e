#include "inputs/InputJoiner.h"

#include <algorithm>
#include <cmath>

namespace corbelle {

namespace {

// A gain change ramps over 50 ms, about one captured block.
constexpr double kRampSeconds = 0.05;
// The drift loop measures ten times a second of the take.
constexpr double kCorrectionSeconds = 0.1;

double Seconds(InputClock::duration d) { return std::chrono::duration<double>(d).count(); }

} // namespace

InputJoiner::InputJoiner(const std::vector<InputShape>& inputs, JoinLayout layout, int rate,
                         const platform::ResamplerMaker& makeResampler,
                         std::chrono::milliseconds lostAfter)
    : routes_(inputs, layout), rate_(rate), lostAfter_(lostAfter) {
  const auto rampFrames = static_cast<std::size_t>(std::lround(kRampSeconds * rate));
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    // The first input is the clock the others follow; it is never resampled.
    tracks_.emplace_back(inputs[i], rate,
                         i == 0 ? nullptr : makeResampler(inputs[i].channels, rate), rampFrames);
    controllers_.emplace_back(rate);
  }
}

void InputJoiner::Add(std::size_t input, std::span<const float> samples, InputTime captured) {
  if (overflowed_) {
    return;
  }
  tracks_[input].Add(samples, captured);
  BeginWhenAllStarted();
  CheckHeld();
}

void InputJoiner::BeginWhenAllStarted() {
  if (begun_ || !std::all_of(tracks_.begin(), tracks_.end(),
                             [](const InputTrack& t) { return t.Started(); })) {
    return;
  }
  InputTime start = tracks_.front().First();
  for (const InputTrack& track : tracks_) {
    start = std::max(start, track.First());
  }
  for (InputTrack& track : tracks_) {
    track.Begin(start);
  }
  begun_ = true;
}

void InputJoiner::CheckHeld() {
  const auto most = static_cast<std::size_t>(Seconds(lostAfter_) * rate_);
  if (HeldFrames() <= most) {
    return;
  }
  // The input that keeps the others waiting is the one whose sound ends earliest.
  const auto waiting = std::min_element(tracks_.begin(), tracks_.end(),
                                        [](const InputTrack& a, const InputTrack& b) {
                                          return !a.Started() || (b.Started() && a.End() < b.End());
                                        });
  overflowed_ = static_cast<std::size_t>(waiting - tracks_.begin());
}

std::span<const float> InputJoiner::Join() {
  joined_.clear();
  if (!begun_ || overflowed_) {
    return {};
  }
  std::size_t frames = tracks_.front().Ready().Frames();
  for (InputTrack& track : tracks_) {
    frames = std::min(frames, track.Ready().Frames());
  }
  if (frames > 0) {
    Mix(frames);
    Correct(frames);
  }
  return joined_;
}

void InputJoiner::Mix(std::size_t frames) {
  const std::size_t channels = Channels();
  joined_.assign(frames * channels, 0.0F);
  gains_.resize(tracks_.size() * frames);
  for (std::size_t i = 0; i < tracks_.size(); ++i) {
    for (std::size_t f = 0; f < frames; ++f) {
      gains_[i * frames + f] = static_cast<float>(tracks_[i].Gain().Next());
    }
  }
  for (const ChannelRoutes::Route& route : routes_.Routes()) {
    FrameQueue& ready = tracks_[route.input].Ready();
    const std::span<const float> from = ready.Front(frames);
    const std::size_t own = ready.Channels();
    const float* gain = &gains_[route.input * frames];
    for (std::size_t f = 0; f < frames; ++f) {
      joined_[f * channels + route.to] += gain[f] * from[f * own + route.from];
    }
  }
  for (InputTrack& track : tracks_) {
    track.Ready().Pop(frames);
  }
}

void InputJoiner::Correct(std::size_t frames) {
  sinceCorrection_ += frames;
  if (static_cast<double>(sinceCorrection_) < kCorrectionSeconds * rate_) {
    return;
  }
  const double seconds = static_cast<double>(sinceCorrection_) / rate_;
  sinceCorrection_ = 0;
  for (std::size_t i = 1; i < tracks_.size(); ++i) {
    tracks_[i].SetRatio(controllers_[i].Update(Backlog(i), seconds));
  }
}

// The frames input i holds beyond the first input's, both counted at the same captured moment:
// each input's blocks come when they come, so the one that just got a block holds that block
// more; taking away the distance between the moments their sounds end leaves what the clocks did.
double InputJoiner::Backlog(std::size_t input) const {
  const InputTrack& first = tracks_.front();
  const InputTrack& track = tracks_[input];
  return static_cast<double>(track.Ready().Frames()) - static_cast<double>(first.Ready().Frames()) -
         Seconds(track.End() - first.End()) * rate_;
}

void InputJoiner::SetGain(std::size_t input, double gainDb) { tracks_[input].Gain().Set(gainDb); }

std::optional<std::string> InputJoiner::Lost(InputTime now) const {
  if (overflowed_) {
    return tracks_[*overflowed_].Shape().name;
  }
  for (const InputTrack& track : tracks_) {
    if (track.Started() && now - track.End() > lostAfter_) {
      return track.Shape().name;
    }
  }
  // An input that never started is lost once another has waited the limit for it.
  for (const InputTrack& started : tracks_) {
    if (started.Started() && now - started.First() > lostAfter_) {
      for (const InputTrack& track : tracks_) {
        if (!track.Started()) {
          return track.Shape().name;
        }
      }
    }
  }
  return std::nullopt;
}

std::size_t InputJoiner::HeldFrames() const {
  std::size_t held = 0;
  for (const InputTrack& track : tracks_) {
    held = std::max(held, track.HeldFrames());
  }
  return held;
}

JoinStatement InputJoiner::Statement() const {
  JoinStatement statement;
  statement.inputs = static_cast<int>(tracks_.size());
  for (std::size_t i = 1; i < tracks_.size(); ++i) {
    statement.largestOffsetMs =
        std::max(statement.largestOffsetMs, controllers_[i].LargestOffsetFrames() / rate_ * 1000.0);
    if (std::abs(tracks_[i].DriftPpm()) > std::abs(statement.driftPpm)) {
      statement.driftPpm = tracks_[i].DriftPpm();
    }
  }
  return statement;
}

} // namespace corbelle
