#include "remote/RemoteStatus.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace corbelle {

namespace {

constexpr double kFullScale = 32768.0;

const char* StateName(const RecordingController& recording) {
  switch (recording.State()) {
  case RecordingState::Idle:
  case RecordingState::Starting:
    return RemoteStatus::kIdle;
  case RecordingState::Recording:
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
  // The capture is 16-bit: its bytes a second are the rate times two a channel.
  const std::int64_t perChannel = std::int64_t{recording.LostRate()} * 2;
  if (!recording.IsRecording() || perChannel <= 0) return {};
  return PeakOf(recording.intSamples(), static_cast<int>(recording.lngBytesPerSec() / perChannel));
}

std::vector<double> RemoteStatus::PeakOf(std::span<const std::int16_t> interleaved, int channels) {
  if (channels <= 0) return {};
  std::vector<int> peaks(static_cast<std::size_t>(channels), 0);
  for (std::size_t i = 0; i < interleaved.size(); ++i) {
    int& peak = peaks[i % peaks.size()];
    peak = std::max(peak, std::abs(int{interleaved[i]}));
  }
  std::vector<double> db;
  for (const int peak : peaks)
    db.push_back(peak == 0 ? kSilenceDb : 20.0 * std::log10(peak / kFullScale));
  return db;
}

} // namespace corbelle
