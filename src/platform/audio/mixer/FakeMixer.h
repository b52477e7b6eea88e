#pragma once

#include "platform/audio/mixer/FakeTopology.h"
#include "platform/audio/mixer/TopologyMixer.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corbelle::platform {

// Opens a mixer for every device below deviceCount: the topology the test gave that device, or
// one without source lines. Any call can be made to fail; every call is logged.
class FakeMixer final : public TopologyMixer {
public:
  enum class Call {
    Open,
    Close,
    GetDevCaps,
    GetLineInfo,
    GetLineControls,
    GetControlDetails,
    SetControlDetails
  };

  explicit FakeMixer(std::int32_t deviceCount = 1) : deviceCount_(deviceCount) {}

  // The device's topology, made on first use; a test builds on it.
  FakeTopology& Topology(std::int32_t device);
  // The device opens this topology instead (a card's, over fake elements).
  void Install(std::int32_t device, std::shared_ptr<MixerTopology> topology) {
    installed_[device] = std::move(topology);
  }
  // From now on the call answers status (only for these flags, when given) and does nothing.
  void Fail(Call call, MixerStatus status, std::optional<std::uint32_t> flags = std::nullopt);
  void FailOpen(MixerStatus status) { Fail(Call::Open, status); }
  void ClearFailures() { failures_.clear(); }
  std::size_t OpenCount() const { return openCount_; }
  const std::vector<std::string>& Log() const { return log_; }
  void ClearLog() { log_.clear(); }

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

protected:
  std::shared_ptr<MixerTopology> OpenTopology(std::int32_t waveInDevice,
                                              MixerStatus& status) override;

private:
  struct Failure {
    Call call;
    MixerStatus status;
    std::optional<std::uint32_t> flags;
  };
  std::optional<MixerStatus> Logged(Call call, const std::string& text,
                                    std::optional<std::uint32_t> flags = std::nullopt);

  std::int32_t deviceCount_;
  std::map<std::int32_t, std::shared_ptr<FakeTopology>> topologies_;
  std::map<std::int32_t, std::shared_ptr<MixerTopology>> installed_;
  std::vector<Failure> failures_;
  std::size_t openCount_ = 0;
  std::vector<std::string> log_;
};

} // namespace corbelle::platform
