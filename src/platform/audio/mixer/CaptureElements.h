#pragma once

#include "platform/audio/mixer/Mixer.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace corbelle::platform {

// The capture side of a card's control interface, as simple elements: capture volumes and the
// capture source switch. Scan reads them afresh (what other programs changed included); the
// element numbers of the other calls are positions in the last scan.
class CaptureElements {
public:
  struct Element {
    std::string name;
    bool hasVolume = false;         // a capture volume
    std::uint32_t channels = 1;     // of the capture volume
    std::vector<std::string> items; // the sources of a capture source switch; empty otherwise
  };

  virtual ~CaptureElements() = default;

  virtual std::vector<Element> Scan() = 0;
  // The switch's item, read from its first channel and set on all of them.
  virtual MixerStatus GetItem(std::size_t element, unsigned& item) = 0;
  virtual MixerStatus SetItem(std::size_t element, unsigned item) = 0;
  // Volumes on 0..Mixer::kVolumeMax, one per channel, left first; at most values.size() are read
  // or written, and channels past the values given take the last one.
  virtual MixerStatus GetVolume(std::size_t element, std::span<std::uint32_t> values) = 0;
  virtual MixerStatus SetVolume(std::size_t element, std::span<const std::uint32_t> values) = 0;
};

} // namespace corbelle::platform
