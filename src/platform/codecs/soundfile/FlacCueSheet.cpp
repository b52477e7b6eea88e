#include "platform/codecs/soundfile/FlacCueSheet.h"

namespace corbelle::platform {

namespace {

constexpr std::size_t kCatalogBytes = 128;
constexpr std::int64_t kCdLeadIn = 2 * FlacCueSheet::kCdRate;
constexpr std::size_t kSheetReservedBytes = 258;
constexpr std::size_t kIsrcBytes = 12;
constexpr std::size_t kTrackReservedBytes = 13;
constexpr std::size_t kIndexReservedBytes = 3;
constexpr std::uint8_t kLastTrack = 99;
constexpr std::uint8_t kLeadOut = 170;
constexpr std::uint8_t kIsCd = 0x80;

void PutBigEndian64(std::vector<std::uint8_t>& out, std::int64_t value) {
  for (int shift = 56; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> shift));
}

void PutZeros(std::vector<std::uint8_t>& out, std::size_t count) {
  out.insert(out.end(), count, 0);
}

} // namespace

std::optional<std::vector<std::uint8_t>>
FlacCueSheet::Body(std::span<const Marker> markers, std::int32_t rate, std::int64_t frames) {
  if (rate != kCdRate || markers.empty() || markers.size() > kLastTrack) return std::nullopt;
  // The lead-out is the stream's end, as readers check; a CD's when that is a whole CD frame.
  const std::int64_t leadOut = frames;
  const bool isCd = frames % kCdFrame == 0;
  std::vector<std::int64_t> starts;
  for (const Marker& marker : markers) {
    const std::int64_t at = marker.frame / kCdFrame * kCdFrame;
    // A track a chapter: two in one CD frame, or one at the lead-out, would be none.
    if ((!starts.empty() && at <= starts.back()) || at >= leadOut / kCdFrame * kCdFrame)
      return std::nullopt;
    starts.push_back(at);
  }
  std::vector<std::uint8_t> out;
  PutZeros(out, kCatalogBytes);
  PutBigEndian64(out, isCd ? kCdLeadIn : 0);
  out.push_back(isCd ? kIsCd : 0);
  PutZeros(out, kSheetReservedBytes);
  out.push_back(static_cast<std::uint8_t>(starts.size() + 1));
  // A CD's first track starts at the start: the time before the first marker is its pregap
  // (index 0), the marker its index 1.
  if (starts.front() > 0)
    PutTrack(out, 0, 1, {{0, 0}, {1, starts.front()}});
  else
    PutTrack(out, 0, 1, {{1, 0}});
  for (std::size_t t = 1; t < starts.size(); ++t)
    PutTrack(out, starts[t], static_cast<std::uint8_t>(t + 1), {{1, 0}});
  PutTrack(out, leadOut, kLeadOut, {});
  return out;
}

// An audio track without pre-emphasis, its index points' offsets from its start.
void FlacCueSheet::PutTrack(std::vector<std::uint8_t>& out, std::int64_t offset,
                            std::uint8_t number, std::initializer_list<Index> indices) {
  PutBigEndian64(out, offset);
  out.push_back(number);
  PutZeros(out, kIsrcBytes);
  out.push_back(0);
  PutZeros(out, kTrackReservedBytes);
  out.push_back(static_cast<std::uint8_t>(indices.size()));
  for (const Index& index : indices) {
    PutBigEndian64(out, index.offset);
    out.push_back(index.number);
    PutZeros(out, kIndexReservedBytes);
  }
}

} // namespace corbelle::platform
