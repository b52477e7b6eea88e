/*
 * Wraps each public mixer call with a log entry and an optional forced failure, then hands it to
 * TopologyMixer. Logged runs first in every one of them; if it gives a status, the call returns
 * that and the base class is never reached. OpenTopology supplies the tree for a device,
 * preferring an installed one over the fake one a test builds through Topology.
 */
#include "platform/audio/mixer/FakeMixer.h"

namespace corbelle::platform {

// The map holds shared pointers, so the returned reference stays good while other devices are
// added, and a mixer opened later gets this same object.
FakeTopology& FakeMixer::Topology(std::int32_t device) {
  auto& topology = topologies_[device];
  if (topology == nullptr) topology = std::make_shared<FakeTopology>();
  return *topology;
}

void FakeMixer::Fail(Call call, MixerStatus status, std::optional<std::uint32_t> flags) {
  failures_.push_back({call, status, flags});
}

// The call is logged before failures are checked, so failed calls appear in the log too. Failures
// are tried in the order they were added and the first match wins. One added without flags matches
// any flags; one added with flags matches only a call that passes the same value, so never Open,
// Close or GetDevCaps, which pass none.
std::optional<MixerStatus> FakeMixer::Logged(Call call, const std::string& text,
                                             std::optional<std::uint32_t> flags) {
  log_.push_back(flags ? text + " " + std::to_string(*flags) : text);
  for (const Failure& failure : failures_)
    if (failure.call == call && (!failure.flags || failure.flags == flags)) return failure.status;
  return std::nullopt;
}

std::shared_ptr<MixerTopology> FakeMixer::OpenTopology(std::int32_t waveInDevice,
                                                       MixerStatus& status) {
  if (waveInDevice < 0 || waveInDevice >= deviceCount_) {
    status = kBadDeviceId;
    return nullptr;
  }
  if (const auto it = installed_.find(waveInDevice); it != installed_.end()) return it->second;
  // Called only to make sure the entry exists, so the lookup below never gives a null pointer.
  Topology(waveInDevice);
  return topologies_[waveInDevice];
}

MixerStatus FakeMixer::Open(MixerHandle& handle, std::int32_t waveInDevice) {
  if (auto failed = Logged(Call::Open, "Open " + std::to_string(waveInDevice))) return *failed;
  const MixerStatus status = TopologyMixer::Open(handle, waveInDevice);
  // Only successful opens count, and Close takes one off only when it succeeds, so a forced Close
  // failure leaves the mixer counted as open.
  if (status == kOk) ++openCount_;
  return status;
}

MixerStatus FakeMixer::Close(MixerHandle handle) {
  if (auto failed = Logged(Call::Close, "Close")) return *failed;
  const MixerStatus status = TopologyMixer::Close(handle);
  if (status == kOk) --openCount_;
  return status;
}

MixerStatus FakeMixer::GetDevCaps(MixerHandle handle, MixerCaps& caps) {
  if (auto failed = Logged(Call::GetDevCaps, "GetDevCaps")) return *failed;
  return TopologyMixer::GetDevCaps(handle, caps);
}

MixerStatus FakeMixer::GetLineInfo(MixerHandle handle, MixerLine& line, std::uint32_t flags) {
  // The flags are appended to the logged text, as in "GetLineInfo 3" for a search by component
  // type.
  if (auto failed = Logged(Call::GetLineInfo, "GetLineInfo", flags)) return *failed;
  return TopologyMixer::GetLineInfo(handle, line, flags);
}

MixerStatus FakeMixer::GetLineControls(MixerHandle handle, MixerLineControls& controls,
                                       std::uint32_t flags) {
  if (auto failed = Logged(Call::GetLineControls, "GetLineControls", flags)) return *failed;
  return TopologyMixer::GetLineControls(handle, controls, flags);
}

MixerStatus FakeMixer::GetControlDetails(MixerHandle handle, MixerControlDetails& details,
                                         std::uint32_t flags) {
  if (auto failed = Logged(Call::GetControlDetails, "GetControlDetails", flags)) return *failed;
  return TopologyMixer::GetControlDetails(handle, details, flags);
}

MixerStatus FakeMixer::SetControlDetails(MixerHandle handle, const MixerControlDetails& details,
                                         std::uint32_t flags) {
  if (auto failed = Logged(Call::SetControlDetails, "SetControlDetails", flags)) return *failed;
  return TopologyMixer::SetControlDetails(handle, details, flags);
}

} // namespace corbelle::platform
