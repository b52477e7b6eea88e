#pragma once

#include "platform/audio/mixer/Mixer.h"
#include "platform/audio/mixer/MixerTopology.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace corbelle::platform {

// The calls of Mixer over the topologies a backend opens: how lines are found, numbered and
// named is the same for every backend.
class TopologyMixer : public Mixer {
public:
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

  // Line ids: a destination's and its sources' are told apart by the upper half.
  static std::uint32_t DestinationLineId(std::uint32_t destination);
  static std::uint32_t SourceLineId(std::uint32_t destination, std::uint32_t source);
  // The name as a line record holds it: at most 63 bytes, cut between characters, NUL padded.
  static std::array<char, MixerLine::kNameLength> PaddedName(const std::string& name);

protected:
  // Sets status and gives null when the device has no mixer of this backend.
  virtual std::shared_ptr<MixerTopology> OpenTopology(std::int32_t waveInDevice,
                                                      MixerStatus& status) = 0;

private:
  using Tree = std::vector<MixerTopology::Destination>;
  MixerStatus With(MixerHandle handle, const std::function<MixerStatus(MixerTopology&)>& call);
  static MixerStatus FindLine(const Tree& tree, MixerLine& line, std::uint32_t flags);
  static void Fill(MixerLine& line, const MixerTopology::Line& found, std::uint32_t destination,
                   std::uint32_t source, bool isSource, std::uint32_t connections);
  static std::span<std::uint32_t> Asked(const MixerControlDetails& details);
  static const MixerTopology::Line* LineById(const Tree& tree, std::uint32_t lineId);

  std::map<MixerHandle, std::shared_ptr<MixerTopology>> open_;
  MixerHandle nextHandle_ = 0x3000;
};

} // namespace corbelle::platform
