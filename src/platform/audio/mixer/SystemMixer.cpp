/*
 * Puts together the program's mixer, a chain of two backends that share one device list.
 */
#include "platform/audio/mixer/SystemMixer.h"

#include "platform/audio/mixer/AlsaMixer.h"
#include "platform/audio/mixer/MixerChain.h"
#include "platform/audio/mixer/PulseMixer.h"

namespace corbelle::platform {

std::shared_ptr<Mixer> MakeSystemMixer(std::shared_ptr<CaptureDeviceList> devices,
                                       std::shared_ptr<ServerSource> source,
                                       std::shared_ptr<EventLog> eventLog) {
  // The order here is the order of asking. Both backends need devices, so it is copied; source
  // goes to the first alone and is moved.
  return std::make_shared<MixerChain>(
      std::vector<MixerChain::Backend>{
          {"sound server", std::make_shared<PulseMixer>(devices, std::move(source))},
          {"ALSA", std::make_shared<AlsaMixer>(devices)}},
      std::move(eventLog));
}

} // namespace corbelle::platform
