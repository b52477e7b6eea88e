#pragma once

#include "platform/audio/mixer/CaptureElements.h"
#include "platform/audio/mixer/MixerTopology.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corbelle::platform {

// A card's capture elements as a mixer tree. The wave-in destination's sources are the items of
// the card's capture source switch, or where it has none its capture volume elements; each
// source's volume is the capture volume of the element of its name (or the card's "Capture").
// The multiplexer lists the sources in reverse order. With a switch it is the switch. Without
// one the card records through all its elements at once, so the choice is only which line the
// volume slider moves: it is kept here, by name, while the mixer is open, and starts on the
// "Capture" element where there is one, else on the first line.
class CardTopology final : public MixerTopology {
public:
  CardTopology(std::unique_ptr<CaptureElements> elements, std::string productName)
      : elements_(std::move(elements)), productName_(std::move(productName)) {}

  std::string ProductName() const override { return productName_; }
  MixerStatus Read(std::vector<Destination>& destinations) override;
  MixerStatus GetValues(std::uint32_t controlId, std::span<std::uint32_t> values) override;
  MixerStatus SetValues(std::uint32_t controlId, std::span<const std::uint32_t> values) override;

private:
  struct Source {
    std::string name;
    std::optional<std::size_t> volume; // the element of its capture volume
    std::uint32_t channels = 1;
  };
  struct Scan {
    std::optional<std::size_t> sourceSwitch;
    std::vector<Source> sources;
  };

  Scan Rescan();
  // The volume element of the line a control id names.
  std::optional<std::size_t> VolumeOf(const Scan& scan, std::uint32_t controlId) const;
  std::size_t ChosenWithoutSwitch(const Scan& scan) const;
  MixerStatus GetMux(const Scan& scan, std::span<std::uint32_t> values);
  MixerStatus SetMux(const Scan& scan, std::span<const std::uint32_t> values);

  std::unique_ptr<CaptureElements> elements_;
  std::string productName_;
  std::string chosen_; // the line chosen on a card without a switch; "" before any choice
};

} // namespace corbelle::platform
