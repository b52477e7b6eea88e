#pragma once

#include <cstdint>
#include <string>

namespace corbelle {

// A moment of a file worth finding again: a frame of it and the text a reader shows there.
struct Marker {
  std::int64_t frame = 0;
  std::string text;
  bool operator==(const Marker&) const = default;
};

} // namespace corbelle
