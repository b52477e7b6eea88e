#pragma once

#include "engine/RecordingEngine.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace corbelle {

// What the remote interface's properties say of the take, as the engine tells it now.
struct RemoteStatus {
  static constexpr char kIdle[] = "idle";
  static constexpr char kWaiting[] = "waiting";
  static constexpr char kRecording[] = "recording";
  // A channel's level in digital silence, below any 16-bit sample's own (-90.3 dBFS).
  static constexpr double kSilenceDb = -100.0;

  std::string state;
  std::string file; // of the running take, or of the last one until the next Start
  std::int64_t framesLost = 0;

  bool operator==(const RemoteStatus&) const = default;

  // A take starting counts as idle until it records; one ending, as recording until its file is
  // finished.
  static RemoteStatus Of(RecordingEngine& engine);
  static double ElapsedSeconds(RecordingEngine& engine);
  // Each channel's peak in the last block, in dBFS; none while no take runs.
  static std::vector<double> Peak(RecordingEngine& engine);
  // The channels' peaks (full scale 1.0) in dBFS; a float take's may pass 0.
  static std::vector<double> PeakOf(std::span<const float> channelPeaks);
};

} // namespace corbelle
