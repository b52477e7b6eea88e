/*
 * Answers the calls of Mixer from a tree of destinations and their sources. With finds the
 * topology behind a handle, and the calls that describe lines read the tree anew each time, so no
 * line data is kept between calls. FindLine and Fill turn a place in the tree into a line record
 * with an id, and LineById leads from that id back to the line. Control values bypass the tree and
 * go straight to the topology by control id.
 */
#include "platform/audio/mixer/TopologyMixer.h"

#include <algorithm>

namespace corbelle::platform {

MixerStatus TopologyMixer::Open(MixerHandle& handle, std::int32_t waveInDevice) {
  MixerStatus status = kOk;
  std::shared_ptr<MixerTopology> topology = OpenTopology(waveInDevice, status);
  // A null topology with status left at kOk becomes kError, so that success is not reported
  // without a mixer.
  if (topology == nullptr) return status == kOk ? kError : status;
  handle = nextHandle_++;
  open_.emplace(handle, std::move(topology));
  return kOk;
}

MixerStatus TopologyMixer::Close(MixerHandle handle) {
  // Handles count upwards and are not reused, so a closed one is answered with kInvalidHandle
  // rather than reaching a later mixer.
  return open_.erase(handle) == 1 ? kOk : kInvalidHandle;
}

MixerStatus TopologyMixer::With(MixerHandle handle,
                                const std::function<MixerStatus(MixerTopology&)>& call) {
  if (handle == 0) {
    // The null handle is device 0's mixer, opened for this one call.
    MixerStatus status = kOk;
    // Held only by this local pointer: it stays out of open_, uses up no handle and is released on
    // return.
    const std::shared_ptr<MixerTopology> topology = OpenTopology(0, status);
    if (topology == nullptr) return status == kOk ? kError : status;
    return call(*topology);
  }
  const auto it = open_.find(handle);
  if (it == open_.end()) return kInvalidHandle;
  return call(*it->second);
}

MixerStatus TopologyMixer::GetDevCaps(MixerHandle handle, MixerCaps& caps) {
  return With(handle, [&caps](MixerTopology& topology) {
    Tree tree;
    if (const MixerStatus status = topology.Read(tree); status != kOk) return status;
    caps.productName = topology.ProductName();
    caps.destinations = static_cast<std::uint32_t>(tree.size());
    return kOk;
  });
}

MixerStatus TopologyMixer::GetLineInfo(MixerHandle handle, MixerLine& line, std::uint32_t flags) {
  return With(handle, [&line, flags](MixerTopology& topology) {
    Tree tree;
    if (const MixerStatus status = topology.Read(tree); status != kOk) return status;
    return FindLine(tree, line, flags);
  });
}

// The record is both question and answer: flags tells which of its fields are read, and Fill then
// overwrites it. On failure it is left as the caller passed it.
MixerStatus TopologyMixer::FindLine(const Tree& tree, MixerLine& line, std::uint32_t flags) {
  switch (flags) {
  case kLineOfDestination:
    if (line.destination >= tree.size()) return kInvalidLine;
    Fill(line, tree[line.destination].line, line.destination, 0, false,
         static_cast<std::uint32_t>(tree[line.destination].sources.size()));
    return kOk;
  case kLineOfSource: {
    if (line.destination >= tree.size()) return kInvalidLine;
    const auto& sources = tree[line.destination].sources;
    if (line.source >= sources.size()) return kInvalidLine;
    Fill(line, sources[line.source], line.destination, line.source, true, 0);
    return kOk;
  }
  // Destinations are searched before sources, and the first match in tree order wins; later lines
  // of the same type can only be reached by their numbers.
  case kLineOfComponentType:
    for (std::uint32_t d = 0; d < tree.size(); ++d) {
      if (tree[d].line.componentType != line.componentType) continue;
      Fill(line, tree[d].line, d, 0, false, static_cast<std::uint32_t>(tree[d].sources.size()));
      return kOk;
    }
    for (std::uint32_t d = 0; d < tree.size(); ++d) {
      for (std::uint32_t s = 0; s < tree[d].sources.size(); ++s) {
        if (tree[d].sources[s].componentType != line.componentType) continue;
        Fill(line, tree[d].sources[s], d, s, true, 0);
        return kOk;
      }
    }
    return kInvalidLine;
  default:
    return kInvalidFlag;
  }
}

// The numbers come in by value because callers pass fields of the very record being overwritten. A
// source has nothing feeding it, so its connections are 0.
void TopologyMixer::Fill(MixerLine& line, const MixerTopology::Line& found,
                         std::uint32_t destination, std::uint32_t source, bool isSource,
                         std::uint32_t connections) {
  line.destination = destination;
  line.source = isSource ? source : 0;
  line.lineId = isSource ? SourceLineId(destination, source) : DestinationLineId(destination);
  line.componentType = found.componentType;
  line.channels = found.channels;
  line.connections = connections;
  line.controls = static_cast<std::uint32_t>(found.controls.size());
  line.name = PaddedName(found.name);
}

// Destination 1 becomes 0xFFFF0001. The number must fit in the lower 16 bits, or it would run into
// the marker above them.
std::uint32_t TopologyMixer::DestinationLineId(std::uint32_t destination) {
  return 0xFFFF0000u | destination;
}

// Source 2 of destination 1 becomes 0x00030001. Adding 1 keeps the upper half from being zero, so
// source 0 of destination 0 is 0x00010000 and not 0. The upper half stays apart from a
// destination's while source is below 0xFFFE.
std::uint32_t TopologyMixer::SourceLineId(std::uint32_t destination, std::uint32_t source) {
  return ((source + 1) << 16) | destination;
}

std::array<char, MixerLine::kNameLength> TopologyMixer::PaddedName(const std::string& name) {
  std::array<char, MixerLine::kNameLength> padded{};
  // One byte is kept back for the closing NUL. If a name of 64 bytes ends in a two-byte character,
  // the cut at 63 falls on its second byte, so length backs up to 62 and the whole character is
  // left out.
  std::size_t length = std::min(name.size(), MixerLine::kNameLength - 1);
  // Never end inside a UTF-8 sequence: back up over continuation bytes.
  if (length < name.size())
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
      --length;
  std::copy_n(name.begin(), length, padded.begin());
  return padded;
}

// Ids are worked out again for each line and compared, so they must be built by the same two
// functions Fill uses. The result points into tree and is good only as long as tree is.
const MixerTopology::Line* TopologyMixer::LineById(const Tree& tree, std::uint32_t lineId) {
  for (std::uint32_t d = 0; d < tree.size(); ++d) {
    if (DestinationLineId(d) == lineId) return &tree[d].line;
    for (std::uint32_t s = 0; s < tree[d].sources.size(); ++s)
      if (SourceLineId(d, s) == lineId) return &tree[d].sources[s];
  }
  return nullptr;
}

MixerStatus TopologyMixer::GetLineControls(MixerHandle handle, MixerLineControls& controls,
                                           std::uint32_t flags) {
  // Flags are checked before With, so a wrong one is refused even for an unknown handle and opens
  // nothing for the null handle.
  if (flags != kOneControlByType) return kInvalidFlag;
  return With(handle, [&controls](MixerTopology& topology) {
    Tree tree;
    if (const MixerStatus status = topology.Read(tree); status != kOk) return status;
    const MixerTopology::Line* line = LineById(tree, controls.lineId);
    if (line == nullptr) return kInvalidLine;
    // The answer needs room for one control. This comes after the line lookup, so an unknown line
    // with an empty buffer gives kInvalidLine.
    if (controls.controls.empty()) return kInvalidParameter;
    for (const MixerControl& control : line->controls) {
      if (control.controlType != controls.controlType) continue;
      controls.controls[0] = control;
      return kOk;
    }
    return kInvalidControl;
  });
}

// The values the caller asks for: one per channel and item, never more than its buffer holds.
std::span<std::uint32_t> TopologyMixer::Asked(const MixerControlDetails& details) {
  // Zero items counts as one, as for a plain volume: 2 channels and 0 items ask for 2 values, 1
  // channel and 5 items for 5, which a buffer of 3 cuts to 3.
  const std::size_t asked = static_cast<std::size_t>(details.channels) *
                            std::max<std::uint32_t>(details.multipleItems, 1);
  return details.values.first(std::min(asked, details.values.size()));
}

MixerStatus TopologyMixer::GetControlDetails(MixerHandle handle, MixerControlDetails& details,
                                             std::uint32_t flags) {
  if (flags != kDetailsValue) return kInvalidFlag;
  // Id 0 is refused here, so a topology must number its controls from 1.
  if (details.controlId == 0) return kInvalidControl;
  return With(handle, [&details](MixerTopology& topology) {
    return topology.GetValues(details.controlId, Asked(details));
  });
}

MixerStatus TopologyMixer::SetControlDetails(MixerHandle handle, const MixerControlDetails& details,
                                             std::uint32_t flags) {
  if (flags != kDetailsValue) return kInvalidFlag;
  if (details.controlId == 0) return kInvalidControl;
  // With channels at 1, a single value reaches SetValues, which gives it to every channel of a
  // volume.
  return With(handle, [&details](MixerTopology& topology) {
    return topology.SetValues(details.controlId, Asked(details));
  });
}

} // namespace corbelle::platform
