#pragma once

#include "platform/audio/mixer/Mixer.h"
#include "platform/audio/wavein/CaptureDeviceList.h"
#include "platform/audio/wavein/ServerSource.h"
#include "platform/system/eventlog/EventLog.h"

#include <memory>

namespace corbelle::platform {

// The mixer of the program: the sound server's backend for the server's device (its sources are
// the lines, the chosen one recorded through source), then the cards' control interfaces for
// the rest. A backend that fails is written to the event log and the next one tried. devices
// must be the list the wave input numbers its devices by.
std::shared_ptr<Mixer> MakeSystemMixer(std::shared_ptr<CaptureDeviceList> devices,
                                       std::shared_ptr<ServerSource> source,
                                       std::shared_ptr<EventLog> eventLog);

} // namespace corbelle::platform
