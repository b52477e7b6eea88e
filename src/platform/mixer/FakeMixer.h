#pragma once

#include "platform/mixer/Mixer.h"

#include <set>
#include <string>
#include <vector>

namespace corbelle::platform {

// Opens a mixer for every device below deviceCount; a test can make the next opens fail.
class FakeMixer final : public Mixer {
public:
  explicit FakeMixer(std::int32_t deviceCount = 1) : deviceCount_(deviceCount) {}

  MixerStatus Open(MixerHandle& handle, std::int32_t waveInDevice) override;
  MixerStatus Close(MixerHandle handle) override;

  void FailOpen(MixerStatus status) { failOpen_ = status; }
  std::size_t OpenCount() const { return open_.size(); }
  const std::vector<std::string>& Log() const { return log_; }

private:
  std::int32_t deviceCount_;
  MixerStatus failOpen_ = kOk;
  std::set<MixerHandle> open_;
  MixerHandle nextHandle_ = 0x7000;
  std::vector<std::string> log_;
};

} // namespace corbelle::platform
