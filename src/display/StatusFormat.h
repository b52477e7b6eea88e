#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corbelle {

// Recorded length as minutes and two-digit seconds ("1:02"), the seconds rounded ties to even;
// minutes are never folded into hours.
std::string FormatTime(std::int32_t milliseconds);

// A file size in bytes, KB ("###0"), MB or GB ("###0.0"); empty for a negative size or a
// fraction between two ranges. A pattern of digit placeholders ('0' always shown, '#' only when
// needed) and one '.' replaces the KB, MB and GB patterns. The decimal mark is always '.'.
std::string FormatBytes(double size, std::string_view pattern = {});

// Sound the device dropped, in seconds with one decimal ("Lost: 0.3 s"); a loss too short to
// show as a tenth still shows ("Lost: < 0.1 s"), since the panel appears only once something
// was lost. Empty when nothing was lost or the rate is unknown.
std::string FormatLost(std::uint64_t frames, std::int32_t rate);

// How many markers a take has: "1 marker", "2 markers"; empty for none.
std::string FormatMarkers(int markers);
// The dropouts of a take and the sound they lost: "1 dropout, 0.3 s lost", "2 dropouts, < 0.1 s
// lost", the seconds as FormatLost gives them. Empty for none.
std::string FormatDropouts(int dropouts, std::uint64_t frames, std::int32_t rate);

// A take's channels by name: "4 channels: Front Left, Front Right, Rear Left, Rear Right",
// "1 channel: Mono".
std::string FormatChannels(const std::vector<std::string>& names);

// A take's inputs by name, the first first: "Mic + Monitor of Speakers"; empty for a take of one
// input, whose device and line the window shows.
std::string FormatInputs(const std::vector<std::string>& names);

} // namespace corbelle
