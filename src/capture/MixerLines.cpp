/*
 * Reads and changes the source lines on the recording side of a mixer: name, type, volume and
 * which one is selected. Names, types and the count start from the wave-in destination found by
 * walking all destinations, while the volume calls take the destination's index from their caller.
 * Volumes go through FindLineControl, which yields the id of a line's volume control. Selection
 * goes through FindMux, which SetMuxItem and GetMuxItem share.
 */
#include "capture/MixerLines.h"

#include "common/Rounding.h"

#include <algorithm>
#include <vector>

namespace corbelle {

using platform::Mixer;
using platform::MixerControlDetails;
using platform::MixerLine;

std::optional<MixerLine> MixerLines::FindWaveInDest() const {
  platform::MixerCaps caps;
  mixer_.GetDevCaps(handle_, caps);
  for (std::uint32_t d = 0; d < caps.destinations; ++d) {
    // A new record on each pass, so a failed query cannot carry the component type of an earlier
    // destination into the test.
    MixerLine line;
    line.destination = d;
    mixer_.GetLineInfo(handle_, line, Mixer::kLineOfDestination);
    if (line.componentType == Mixer::kDstWaveIn) return line;
  }
  return std::nullopt;
}

std::int32_t MixerLines::Count() const {
  const auto destination = FindWaveInDest();
  return destination ? static_cast<std::int32_t>(destination->connections) : 0;
}

std::optional<MixerLine> MixerLines::SourceLine(std::int32_t index) const {
  const auto destination = FindWaveInDest();
  if (!destination) return std::nullopt;
  MixerLine line;
  line.destination = destination->destination;
  line.source = static_cast<std::uint32_t>(index);
  // A failed query leaves the record as it was: a name of NULs, type 0.
  mixer_.GetLineInfo(handle_, line, Mixer::kLineOfSource);
  return line;
}

std::string MixerLines::Name(std::int32_t index) const {
  const auto line = SourceLine(index);
  // Built from pointer and length, since a conversion from a C string would stop at the first NUL
  // and drop the padding.
  return line ? std::string(line->name.data(), line->name.size()) : std::string();
}

std::uint32_t MixerLines::Type(std::int32_t index) const {
  const auto line = SourceLine(index);
  return line ? line->componentType : 0;
}

// The first query only tells whether the mixer has a line of componentType; the search itself uses
// lineId. One control is asked for, and it arrives in the one-element array that controls refers
// to.
std::uint32_t MixerLines::FindLineControl(std::uint32_t componentType, std::uint32_t controlType,
                                          std::uint32_t lineId) const {
  MixerLine line;
  line.componentType = componentType;
  if (mixer_.GetLineInfo(handle_, line, Mixer::kLineOfComponentType) != Mixer::kOk) return 0;
  std::array<platform::MixerControl, 1> control{};
  platform::MixerLineControls controls{lineId, controlType, 1, control};
  if (mixer_.GetLineControls(handle_, controls, Mixer::kOneControlByType) != Mixer::kOk) return 0;
  return control[0].controlId;
}

MixerLines::Volumes MixerLines::GetLineVolume(std::uint32_t destination,
                                              std::int32_t source) const {
  MixerLine line;
  line.destination = destination;
  line.source = static_cast<std::uint32_t>(source);
  mixer_.GetLineInfo(handle_, line, Mixer::kLineOfSource);
  // details refers to values, so the read fills it in place; a channel that is not written stays
  // 0.
  Volumes values{0, 0};
  MixerControlDetails details{
      FindLineControl(line.componentType, Mixer::kControlVolume, line.lineId), line.channels, 0,
      values};
  mixer_.GetControlDetails(handle_, details, Mixer::kDetailsValue);
  return values;
}

void MixerLines::SetLineVolume(std::uint32_t destination, std::int32_t source,
                               const Volumes& values) const {
  MixerLine line;
  line.destination = destination;
  line.source = static_cast<std::uint32_t>(source);
  mixer_.GetLineInfo(handle_, line, Mixer::kLineOfSource);
  Volumes buffer = values;
  const MixerControlDetails details{
      FindLineControl(line.componentType, Mixer::kControlVolume, line.lineId), line.channels, 0,
      buffer};
  mixer_.SetControlDetails(handle_, details, Mixer::kDetailsValue);
}

// With {40000, 20000} and value 30000 the result is {30000, 15000}. Two silent channels would mean
// a division by zero, so they are both set to value. A value of 0 silences both, and the next call
// then has no balance to keep.
MixerLines::Volumes MixerLines::Balanced(const Volumes& now, std::uint32_t value) {
  const std::uint32_t louder = std::max(now[0], now[1]);
  if (louder == 0) return {value, value};
  const auto scaled = [&](std::uint32_t v) {
    // Halves go to the even number: {2, 1} with value 5 gives 5 and, from 2.5, 2.
    return static_cast<std::uint32_t>(RoundHalfEven(static_cast<double>(v) * value / louder));
  };
  return {scaled(now[0]), scaled(now[1])};
}

// The wave-in destination found by its component type, then read again by its index, and its
// multiplexer control. Where the destination's own index would make the steps run zero or several
// times, they run once: the outcome is the same for every index.
std::optional<MixerLines::Mux> MixerLines::FindMux() const {
  Mux mux;
  mux.destination.componentType = Mixer::kDstWaveIn;
  mixer_.GetLineInfo(handle_, mux.destination, Mixer::kLineOfComponentType);
  if (mixer_.GetLineInfo(handle_, mux.destination, Mixer::kLineOfDestination) != Mixer::kOk)
    return std::nullopt;
  // controls refers to the array inside mux, so the control found is part of what is returned.
  platform::MixerLineControls controls{mux.destination.lineId, Mixer::kControlMux,
                                       mux.destination.controls, mux.controls};
  if (mixer_.GetLineControls(handle_, controls, Mixer::kOneControlByType) != Mixer::kOk)
    return std::nullopt;
  return mux;
}

bool MixerLines::SetMuxItem(std::int32_t item) const {
  const auto mux = FindMux();
  if (!mux) return false;
  // Compared as signed 64-bit numbers, so a negative item stays negative instead of turning into a
  // huge unsigned one.
  if (item > static_cast<std::int64_t>(mux->controls[0].multipleItems)) return true;
  for (const platform::MixerControl& control : mux->controls) {
    if ((control.controlType & Mixer::kControlMux) != Mixer::kControlMux) continue;
    // One value per item. details refers to this vector, so the changes made below are what
    // SetControlDetails sends: item 2 of 4 goes out as 0, 0, 1, 0.
    std::vector<std::uint32_t> values(control.multipleItems, 0);
    MixerControlDetails details{control.controlId, 1, control.multipleItems, values};
    mixer_.GetControlDetails(handle_, details, Mixer::kDetailsValue);
    for (std::size_t k = 0; k < values.size(); ++k)
      values[k] = static_cast<std::int64_t>(k) == item ? 1 : 0;
    mixer_.SetControlDetails(handle_, details, Mixer::kDetailsValue);
  }
  return true;
}

std::int32_t MixerLines::GetMuxItem() const {
  const auto mux = FindMux();
  if (!mux) return 0;
  std::int32_t item = 0;
  for (const platform::MixerControl& control : mux->controls) {
    if ((control.controlType & Mixer::kControlMux) != Mixer::kControlMux) continue;
    std::vector<std::uint32_t> values(control.multipleItems, 0);
    MixerControlDetails details{control.controlId, 1, control.multipleItems, values};
    mixer_.GetControlDetails(handle_, details, Mixer::kDetailsValue);
    // There is no early exit, so values of 0, 1, 0, 1 give 3, not 1.
    for (std::size_t k = 0; k < values.size(); ++k)
      if (values[k] != 0) item = static_cast<std::int32_t>(k);
  }
  return item;
}

} // namespace corbelle
