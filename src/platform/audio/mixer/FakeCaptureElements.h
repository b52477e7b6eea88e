#pragma once

#include "platform/audio/mixer/CaptureElements.h"

#include <memory>
#include <string>
#include <vector>

namespace corbelle::platform {

// A card's capture elements for tests: volumes kept exactly as written, a switch's item as set.
// The test keeps a view of the state while the topology owns the elements.
class FakeCaptureElements final : public CaptureElements {
public:
  struct State {
    std::vector<Element> elements;
    std::vector<std::vector<std::uint32_t>> volumes; // per element, one value per channel
    std::vector<unsigned> items;                     // per element, the switch's item
  };

  FakeCaptureElements() : state_(std::make_shared<State>()) {}

  // Adds a capture volume element; gives its number.
  std::size_t AddVolume(const std::string& name, std::uint32_t channels = 2);
  // Adds a capture source switch over items; gives its number.
  std::size_t AddSwitch(const std::string& name, std::vector<std::string> items);
  std::shared_ptr<State> Shared() const { return state_; }

  std::vector<Element> Scan() override { return state_->elements; }
  MixerStatus GetItem(std::size_t element, unsigned& item) override;
  MixerStatus SetItem(std::size_t element, unsigned item) override;
  MixerStatus GetVolume(std::size_t element, std::span<std::uint32_t> values) override;
  MixerStatus SetVolume(std::size_t element, std::span<const std::uint32_t> values) override;

private:
  std::shared_ptr<State> state_;
};

} // namespace corbelle::platform
