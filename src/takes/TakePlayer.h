#pragma once

#include "platform/audio/playback/PlaybackOutput.h"
#include "platform/codecs/decoder/SoundDecoder.h"
#include "takes/Take.h"

#include <memory>
#include <string>

namespace corbelle {

// Plays one take, all its parts, through the playback output: play and pause, stop back to the
// start, go to any frame, and the frame being heard. Its stream is opened at the first Play
// (and again after a seek while playing), so nothing holds the output while nothing plays.
class TakePlayer {
public:
  enum class State { Stopped, Playing, Paused };

  TakePlayer(std::shared_ptr<platform::PlaybackOutput> output,
             std::shared_ptr<platform::SoundDecoder> decoder);

  // The take to play next, from its start; what played stops.
  void Load(const Take& take);
  const Take& Loaded() const { return take_; }
  // From the position; false, with the reason for the user, where the take cannot be played.
  bool Play(std::string& reason);
  void Pause();
  void Stop();
  // To that frame, playing on where it played.
  bool Seek(std::int64_t frame, std::string& reason);

  // The frame being heard; a take that played to its end is stopped at its start again. Look at
  // it often while playing (a timer): it notices the end and a failed stream.
  std::int64_t Position();
  State CurrentState() const { return state_; }
  // Why the stream stopped playing, once: "" when it did not fail.
  std::string TakeFailure();

private:
  void Close();

  std::shared_ptr<platform::PlaybackOutput> output_;
  std::shared_ptr<platform::SoundDecoder> decoder_;
  Take take_;
  std::unique_ptr<platform::PlaybackStream> stream_;
  std::int64_t base_ = 0; // the take's frame the stream started at
  State state_ = State::Stopped;
  std::string failure_;
};

} // namespace corbelle
