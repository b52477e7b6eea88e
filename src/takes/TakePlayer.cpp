/*
 * Plays a take through one stream at a time and keeps its position across streams. base_ is the
 * frame where the current or next stream begins, and the frame heard is base_ plus what the stream
 * has played. Play opens a stream where there is none, Pause keeps it, and Stop and Seek drop it.
 * A finished or failed stream changes state_ only when Position is called.
 */
#include "takes/TakePlayer.h"

#include "takes/TakeReader.h"

#include <algorithm>
#include <utility>

namespace corbelle {

namespace {

class ReaderSource final : public platform::PlaybackSource {
public:
  explicit ReaderSource(std::unique_ptr<TakeReader> reader) : reader_(std::move(reader)) {}
  std::size_t Fill(std::span<float> out) override { return reader_->Read(out); }

private:
  std::unique_ptr<TakeReader> reader_;
};

} // namespace

TakePlayer::TakePlayer(std::shared_ptr<platform::PlaybackOutput> output,
                       std::shared_ptr<platform::SoundDecoder> decoder)
    : output_(std::move(output)), decoder_(std::move(decoder)) {}

void TakePlayer::Load(const Take& take) {
  Stop();
  take_ = take;
}

bool TakePlayer::Play(std::string& reason) {
  if (state_ == State::Playing) return true;
  // A paused stream is still open and just goes on; after Load, Stop or Seek a new one starts at
  // base_.
  if (stream_ == nullptr) {
    if (!take_.unreadable.empty() || take_.rate == 0) {
      reason = "cannot play " + take_.name + ": " +
               (take_.unreadable.empty() ? "it is being recorded" : take_.unreadable);
      return false;
    }
    auto reader = std::make_unique<TakeReader>(*decoder_, take_);
    if (!reader->Seek(base_, reason)) return false;
    stream_ = output_->Open(take_.rate, take_.channels,
                            std::make_shared<ReaderSource>(std::move(reader)), reason);
    if (stream_ == nullptr) return false;
  }
  stream_->Play();
  state_ = State::Playing;
  return true;
}

void TakePlayer::Pause() {
  if (state_ != State::Playing) return;
  stream_->Pause();
  state_ = State::Paused;
}

// Close moves base_ to the frame last heard, so the reset to 0 has to follow it.
void TakePlayer::Stop() {
  Close();
  base_ = 0;
  state_ = State::Stopped;
}

bool TakePlayer::Seek(std::int64_t frame, std::string& reason) {
  const bool playing = state_ == State::Playing;
  Close();
  base_ = std::clamp<std::int64_t>(frame, 0, take_.frames);
  // Play returns at once while state_ is Playing, so without this no new stream would open. If
  // Play then fails, the player is left paused at the new frame.
  if (state_ == State::Playing) state_ = State::Paused;
  return !playing || Play(reason);
}

std::int64_t TakePlayer::Position() {
  if (stream_ == nullptr) return base_;
  switch (stream_->CurrentState()) {
  case platform::PlaybackStream::State::Finished:
    Stop();
    return 0;
  case platform::PlaybackStream::State::Failed: {
    // The reason and the position are read before Stop destroys the stream. Stop also sets base_
    // to 0, so it is put back afterwards and the next Play starts where this one failed.
    failure_ = stream_->Failure();
    const std::int64_t at = base_ + stream_->FramesPlayed();
    Stop();
    base_ = std::min(at, take_.frames);
    return base_;
  }
  default:
    return std::min(base_ + stream_->FramesPlayed(), take_.frames);
  }
}

std::string TakePlayer::TakeFailure() { return std::exchange(failure_, {}); }

// The stream goes before anything it reads from.
void TakePlayer::Close() {
  if (stream_ != nullptr) base_ = std::min(base_ + stream_->FramesPlayed(), take_.frames);
  stream_.reset();
}

} // namespace corbelle
