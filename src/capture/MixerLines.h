#pragma once

#include "platform/audio/mixer/Mixer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace corbelle {

// The source lines of a mixer's wave-in destination, walked afresh on every call: nothing is
// kept between calls, so the answers follow changes made by other programs. Line i is source i
// of the destination and item count - 1 - i of its multiplexer.
class MixerLines {
public:
  using Volumes = std::array<std::uint32_t, 2>; // first channel, second channel

  MixerLines(platform::Mixer& mixer, platform::MixerHandle handle)
      : mixer_(mixer), handle_(handle) {}

  // The wave-in destination's record, if the mixer has one.
  std::optional<platform::MixerLine> FindWaveInDest() const;
  std::int32_t Count() const;
  // All 64 characters of the line's name, NUL padded; "" without a wave-in destination.
  std::string Name(std::int32_t index) const;
  std::uint32_t Type(std::int32_t index) const;
  // The id of the line's control of controlType, 0 when there is none.
  std::uint32_t FindLineControl(std::uint32_t componentType, std::uint32_t controlType,
                                std::uint32_t lineId) const;
  Volumes GetLineVolume(std::uint32_t destination, std::int32_t source) const;
  void SetLineVolume(std::uint32_t destination, std::int32_t source, const Volumes& values) const;
  // The values that give the louder channel value and keep the balance between the two: both
  // moved by the same factor, or both set to value where both are silent.
  static Volumes Balanced(const Volumes& now, std::uint32_t value);
  // Sets item to 1 and every other item to 0; true when the multiplexer could be reached.
  bool SetMuxItem(std::int32_t item) const;
  // The highest item that is set, 0 when none is or the multiplexer cannot be reached.
  std::int32_t GetMuxItem() const;

private:
  struct Mux {
    platform::MixerLine destination;
    std::array<platform::MixerControl, 1> controls{};
  };
  std::optional<Mux> FindMux() const;
  std::optional<platform::MixerLine> SourceLine(std::int32_t index) const;

  platform::Mixer& mixer_;
  platform::MixerHandle handle_;
};

} // namespace corbelle
