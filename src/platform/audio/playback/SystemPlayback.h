#pragma once

#include "platform/audio/playback/PlaybackOutput.h"
#include "platform/system/eventlog/EventLog.h"

#include <memory>

namespace corbelle::platform {

// The program's playback: the backends tried in the capture's order (PipeWire, PulseAudio,
// ALSA; the null output only when asked for), which CORBELLE_CAPTURE replaces for both.
std::shared_ptr<PlaybackOutput> MakeSystemPlayback(std::shared_ptr<EventLog> eventLog);

} // namespace corbelle::platform
