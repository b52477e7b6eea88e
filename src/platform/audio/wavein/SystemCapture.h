#pragma once

#include "platform/audio/mixer/Mixer.h"
#include "platform/audio/wavein/WaveIn.h"
#include "platform/system/eventlog/EventLog.h"

#include <memory>
#include <string>
#include <vector>

namespace corbelle::platform {

// The program's capture: the backends tried in order (PipeWire, PulseAudio, ALSA; the null
// device only when asked for), one device list numbering the devices for the wave input and
// the mixers alike, and the server's chosen source shared by both. CORBELLE_CAPTURE, a comma
// list of "pipewire", "pulse", "alsa" and "null", replaces the order; CORBELLE_NULL_SIGNAL
// ("sine:440", "ramp", "silence") says what the null device plays.
struct SystemCapture {
  std::shared_ptr<WaveIn> waveIn;
  std::shared_ptr<Mixer> mixer;
};

SystemCapture MakeSystemCapture(std::shared_ptr<WindowSystem> windows,
                                std::shared_ptr<EventLog> eventLog);

} // namespace corbelle::platform
