/*
 * Turns the engine's current state into the values the remote properties carry. RemoteRecorder
 * compares two results of Of to find changes, and asks for elapsed time and peaks only when they
 * are read.
 */
#include "remote/RemoteStatus.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace corbelle {

namespace {

const char* StateName(const RecordingController& recording) {
  switch (recording.State()) {
  case RecordingState::Idle:
  case RecordingState::Starting:
    return RemoteStatus::kIdle;
  case RecordingState::Recording:
    // Any phase other than Writing is reported as waiting.
    return recording.CurrentPhase() == RecordingController::Phase::Writing
               ? RemoteStatus::kRecording
               : RemoteStatus::kWaiting;
  case RecordingState::Stopping:
    return RemoteStatus::kRecording;
  }
  return RemoteStatus::kIdle;
}

} // namespace

RemoteStatus RemoteStatus::Of(RecordingEngine& engine) {
  const RecordingController& recording = engine.Recording();
  return {StateName(recording), recording.PartFile(),
          static_cast<std::int64_t>(engine.Input().FramesLost())};
}

double RemoteStatus::ElapsedSeconds(RecordingEngine& engine) {
  return engine.Recording().lngRecordedMs() / 1000.0;
}

std::vector<double> RemoteStatus::Peak(RecordingEngine& engine) {
  const RecordingController& recording = engine.Recording();
  if (!recording.IsRecording()) return {};
  return PeakOf(recording.ChannelPeaks());
}

std::vector<double> RemoteStatus::PeakOf(std::span<const float> channelPeaks) {
  std::vector<double> db;
  for (const float peak : channelPeaks)
    db.push_back(peak <= 0.0f ? kSilenceDb : 20.0 * std::log10(static_cast<double>(peak)));
  return db;
}

} // namespace corbelle
