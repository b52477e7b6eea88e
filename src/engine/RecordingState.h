#pragma once

namespace corbelle {

// Where the recording stands. Only RecordingController changes it; the front ends render it.
enum class RecordingState {
  // Nothing open. Next: Starting (Start).
  Idle,
  // Start is checking the choices and opening the file and the device. Next: Recording when
  // everything opened, Idle on any refusal or failure (whatever was opened is closed again).
  Starting,
  // Blocks are counted and written. Next: Stopping (Stop, a write error, the size limit, a lost
  // device).
  Recording,
  // The device is being closed and the file finished. Next: Idle.
  Stopping,
};

// The state's name, for the event log.
constexpr const char* RecordingStateName(RecordingState state) {
  switch (state) {
  case RecordingState::Idle:
    return "Idle";
  case RecordingState::Starting:
    return "Starting";
  case RecordingState::Recording:
    return "Recording";
  case RecordingState::Stopping:
    return "Stopping";
  }
  return "?";
}

} // namespace corbelle
