#pragma once

#include "platform/mixer/MixerTopology.h"

#include <memory>
#include <string>
#include <vector>

struct _snd_mixer;
struct _snd_mixer_elem;

namespace corbelle::platform {

// A card's control interface seen through ALSA's simple mixer. The wave-in destination's sources
// are the items of the card's capture source switch, or where it has none its capture elements;
// each source's volume is the capture volume of the element of its name (or the card's
// "Capture"), scaled linearly between 0..65535 and the element's own range. The multiplexer lists
// the sources in reverse order; without a switch it has one item and choosing changes nothing.
class AlsaControlTopology final : public MixerTopology {
public:
  // Null (with status) when the control interface cannot be opened.
  static std::shared_ptr<AlsaControlTopology> Open(const std::string& control,
                                                   std::string productName, MixerStatus& status);
  ~AlsaControlTopology() override;
  AlsaControlTopology(const AlsaControlTopology&) = delete;
  AlsaControlTopology& operator=(const AlsaControlTopology&) = delete;

  std::string ProductName() const override { return productName_; }
  MixerStatus Read(std::vector<Destination>& destinations) override;
  MixerStatus GetValues(std::uint32_t controlId, std::span<std::uint32_t> values) override;
  MixerStatus SetValues(std::uint32_t controlId, std::span<const std::uint32_t> values) override;

private:
  static constexpr std::uint32_t kMuxId = 1;
  static constexpr std::uint32_t kFirstVolumeId = 0x100;

  struct Source {
    std::string name;
    _snd_mixer_elem* volume = nullptr;
  };
  struct Scan {
    _snd_mixer_elem* sourceSwitch = nullptr; // the capture source enumeration, if any
    std::vector<Source> sources;
  };

  AlsaControlTopology(_snd_mixer* mixer, std::string productName)
      : mixer_(mixer), productName_(std::move(productName)) {}
  Scan Rescan();
  MixerStatus GetMux(const Scan& scan, std::span<std::uint32_t> values) const;
  MixerStatus SetMux(const Scan& scan, std::span<const std::uint32_t> values) const;
  static MixerStatus GetVolume(_snd_mixer_elem* element, std::span<std::uint32_t> values);
  static MixerStatus SetVolume(_snd_mixer_elem* element, std::span<const std::uint32_t> values);

  _snd_mixer* mixer_;
  std::string productName_;
};

} // namespace corbelle::platform
