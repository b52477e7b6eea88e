/*
 * Stands in for a sound device in memory. Open makes a Stream, remembers it as the last one and
 * returns it wrapped in a Tracked, which forwards the calls and reports back when destroyed. No
 * thread runs here: sound moves when Pull is called, which takes frames from the source and
 * appends them to played_. Each Stream guards its state with its own mutex, while the output's own
 * fields have no lock.
 */
#include "platform/audio/playback/FakePlaybackOutput.h"

namespace corbelle::platform {

namespace {

// Tells the output when its stream closes, so Last never points at a closed one.
class Tracked final : public PlaybackStream {
public:
  // The output is held by reference, so it must outlive the streams it opened.
  Tracked(FakePlaybackOutput& output, std::unique_ptr<FakePlaybackOutput::Stream> stream)
      : output_(output), stream_(std::move(stream)) {}
  // This body runs before stream_ is destroyed, so Closed is given the address of a stream that
  // still exists.
  ~Tracked() override { output_.Closed(stream_.get()); }
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  void Play() override { stream_->Play(); }
  void Pause() override { stream_->Pause(); }
  std::int64_t FramesPlayed() const override { return stream_->FramesPlayed(); }
  State CurrentState() const override { return stream_->CurrentState(); }
  std::string Failure() const override { return stream_->Failure(); }

private:
  FakePlaybackOutput& output_;
  std::unique_ptr<FakePlaybackOutput::Stream> stream_;
};

} // namespace

void FakePlaybackOutput::Stream::Play() {
  std::lock_guard lock(mutex_);
  // A finished or failed stream stays as it is.
  if (state_ == State::Paused) state_ = State::Playing;
}

void FakePlaybackOutput::Stream::Pause() {
  std::lock_guard lock(mutex_);
  if (state_ == State::Playing) state_ = State::Paused;
}

std::int64_t FakePlaybackOutput::Stream::FramesPlayed() const {
  std::lock_guard lock(mutex_);
  // played_ holds interleaved samples: 960 of them in two channels are 480 frames.
  return static_cast<std::int64_t>(played_.size() / channels_);
}

PlaybackStream::State FakePlaybackOutput::Stream::CurrentState() const {
  std::lock_guard lock(mutex_);
  return state_;
}

std::string FakePlaybackOutput::Stream::Failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

std::size_t FakePlaybackOutput::Stream::Pull(std::size_t frames) {
  std::lock_guard lock(mutex_);
  // The source is not touched unless playing, so a paused pull loses no frames.
  if (state_ != State::Playing) return 0;
  std::vector<float> pulled(frames * channels_);
  // Fill runs with the mutex held, so the source must not call back into this stream.
  const std::size_t filled = source_->Fill(std::span(pulled));
  // If 100 stereo frames are asked for and 30 filled, the first 60 samples are kept and the stream
  // finishes.
  played_.insert(played_.end(), pulled.begin(), pulled.begin() + filled * channels_);
  if (filled < frames) state_ = State::Finished;
  return filled;
}

void FakePlaybackOutput::Stream::Fail(const std::string& reason) {
  std::lock_guard lock(mutex_);
  state_ = State::Failed;
  failure_ = reason;
}

std::vector<float> FakePlaybackOutput::Stream::Played() const {
  std::lock_guard lock(mutex_);
  return played_;
}

std::unique_ptr<PlaybackStream> FakePlaybackOutput::Open(std::uint32_t rate, std::uint16_t channels,
                                                         std::shared_ptr<PlaybackSource> source,
                                                         std::string& reason) {
  // Refused opens count too.
  ++opened_;
  if (!refusal_.empty()) {
    reason = refusal_;
    // A refusal serves once; an empty reason refuses nothing.
    refusal_.clear();
    return nullptr;
  }
  auto stream = std::make_unique<Stream>(rate, channels, std::move(source));
  last_ = stream.get();
  return std::make_unique<Tracked>(*this, std::move(stream));
}

void FakePlaybackOutput::Closed(const Stream* stream) {
  // Closing an older stream leaves the newer one in place.
  if (last_ == stream) last_ = nullptr;
}

} // namespace corbelle::platform
