#include "encoder/WavMarkerChunks.h"

#include <string_view>

namespace corbelle {

namespace {

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Byte by byte: GCC 12 at -O3 takes an insert into an empty vector for an overflowing copy.
void PutTag(std::vector<std::uint8_t>& out, std::string_view tag) {
  for (const char c : tag)
    out.push_back(static_cast<std::uint8_t>(c));
}

// A chunk's size field once its body is in place; the body is padded to an even length.
void EndChunk(std::vector<std::uint8_t>& out, std::size_t sizeAt) {
  const auto size = static_cast<std::uint32_t>(out.size() - sizeAt - 4);
  for (int i = 0; i < 4; ++i)
    out[sizeAt + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
  if (size & 1) out.push_back(0);
}

std::size_t BeginChunk(std::vector<std::uint8_t>& out, std::string_view tag) {
  PutTag(out, tag);
  const std::size_t sizeAt = out.size();
  Put32(out, 0);
  return sizeAt;
}

} // namespace

std::vector<std::uint8_t> WavMarkerChunks::Build(const std::vector<Marker>& markers) {
  std::vector<std::uint8_t> out;
  if (markers.empty()) return out;
  const std::size_t cue = BeginChunk(out, "cue ");
  Put32(out, static_cast<std::uint32_t>(markers.size()));
  std::uint32_t id = 1;
  for (const Marker& marker : markers) {
    const auto frame = static_cast<std::uint32_t>(marker.frame < 0 ? 0 : marker.frame);
    Put32(out, id++);  // dwName
    Put32(out, frame); // dwPosition, in play order
    PutTag(out, "data");
    Put32(out, 0);     // dwChunkStart: no wave list
    Put32(out, 0);     // dwBlockStart: the data chunk is the only one
    Put32(out, frame); // dwSampleOffset
  }
  EndChunk(out, cue);
  const std::size_t list = BeginChunk(out, "LIST");
  PutTag(out, "adtl");
  id = 1;
  for (const Marker& marker : markers) {
    const std::size_t labl = BeginChunk(out, "labl");
    Put32(out, id++);
    PutTag(out, marker.text);
    out.push_back(0);
    EndChunk(out, labl);
  }
  EndChunk(out, list);
  return out;
}

} // namespace corbelle
