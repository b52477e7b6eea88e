#pragma once

#include "platform/audio/mixer/Mixer.h"
#include "platform/system/eventlog/EventLog.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace corbelle::platform {

// Several mixer backends as one: a device's mixer comes from the first backend, in the given
// order, that opens it. A backend that has no mixer for the device answers kBadDeviceId and is
// passed over quietly; any other failure is written to the event log before the next is tried.
class MixerChain final : public Mixer {
public:
  struct Backend {
    std::string name;
    std::shared_ptr<Mixer> mixer;
  };

  MixerChain(std::vector<Backend> backends, std::shared_ptr<EventLog> eventLog)
      : backends_(std::move(backends)), eventLog_(std::move(eventLog)) {}
  ~MixerChain() override;

  MixerStatus Open(MixerHandle& handle, std::int32_t waveInDevice) override;
  MixerStatus Close(MixerHandle handle) override;
  MixerStatus GetDevCaps(MixerHandle handle, MixerCaps& caps) override;
  MixerStatus GetLineInfo(MixerHandle handle, MixerLine& line, std::uint32_t flags) override;
  MixerStatus GetLineControls(MixerHandle handle, MixerLineControls& controls,
                              std::uint32_t flags) override;
  MixerStatus GetControlDetails(MixerHandle handle, MixerControlDetails& details,
                                std::uint32_t flags) override;
  MixerStatus SetControlDetails(MixerHandle handle, const MixerControlDetails& details,
                                std::uint32_t flags) override;

private:
  struct Opened {
    Mixer* mixer;
    MixerHandle handle;
  };
  using Call = std::function<MixerStatus(Mixer&, MixerHandle)>;
  MixerStatus With(MixerHandle handle, const Call& call);

  std::vector<Backend> backends_;
  std::shared_ptr<EventLog> eventLog_;
  std::map<MixerHandle, Opened> open_;
  MixerHandle nextHandle_ = 0x5000;
};

} // namespace corbelle::platform
