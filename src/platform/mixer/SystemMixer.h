#pragma once

#include "platform/alsa/AlsaDeviceList.h"
#include "platform/eventlog/EventLog.h"
#include "platform/mixer/Mixer.h"

#include <memory>

namespace corbelle::platform {

// The mixer of the program: the sound server's backend first (where one runs it owns the inputs,
// and it serves its own device and the default device routed to it), then the cards' control
// interfaces for the rest. A backend that fails is written to the event log and the next one
// tried. devices must be the list the wave input numbers its devices by.
std::shared_ptr<Mixer> MakeSystemMixer(std::shared_ptr<AlsaDeviceList> devices,
                                       std::shared_ptr<EventLog> eventLog);

} // namespace corbelle::platform
