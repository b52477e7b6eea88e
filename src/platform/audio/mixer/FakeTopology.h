#pragma once

#include "platform/audio/mixer/MixerTopology.h"

#include <map>
#include <string>
#include <vector>

namespace corbelle::platform {

// A mixer tree a test builds: by default destination 0 is playback and destination 1 the
// wave-in destination with a multiplexer over its sources, which AddSource adds. Control values
// are kept exactly as written, as a driver keeps them.
class FakeTopology final : public MixerTopology {
public:
  FakeTopology();

  // A source of the wave-in destination; gives its line number. A source without a volume has no
  // volume control.
  std::uint32_t AddSource(const std::string& name, std::uint32_t componentType,
                          std::uint32_t channels = 2, bool withVolume = true);
  // The wave-in destination first, playback second.
  void PutWaveInFirst();
  // Only the playback destination.
  void RemoveWaveIn();
  void RemoveMux();

  std::uint32_t MuxId() const { return kMuxId; }
  std::uint32_t VolumeId(std::uint32_t line) const { return kFirstVolumeId + line; }
  std::vector<std::uint32_t>& Values(std::uint32_t controlId) { return values_[controlId]; }
  std::size_t ReadCount() const { return reads_; }

  std::string ProductName() const override { return "Fake mixer"; }
  MixerStatus Read(std::vector<Destination>& destinations) override;
  MixerStatus GetValues(std::uint32_t controlId, std::span<std::uint32_t> values) override;
  MixerStatus SetValues(std::uint32_t controlId, std::span<const std::uint32_t> values) override;

private:
  static constexpr std::uint32_t kMuxId = 1;
  static constexpr std::uint32_t kFirstVolumeId = 100;

  Destination* WaveIn();

  std::vector<Destination> destinations_;
  std::map<std::uint32_t, std::vector<std::uint32_t>> values_;
  std::size_t reads_ = 0;
};

} // namespace corbelle::platform
