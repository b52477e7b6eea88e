#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corbelle {

// Recorded length as minutes and two-digit seconds ("1:02"), the seconds rounded ties to even;
// minutes are never folded into hours.
std::string FormatTime(std::int32_t milliseconds);

// A file size in bytes, KB ("###0"), MB or GB ("###0.0"); empty for a negative size or a
// fraction between two ranges. A pattern of digit placeholders ('0' always shown, '#' only when
// needed) and one '.' replaces the KB, MB and GB patterns. The decimal mark is always '.'.
std::string FormatBytes(double size, std::string_view pattern = {});

} // namespace corbelle
