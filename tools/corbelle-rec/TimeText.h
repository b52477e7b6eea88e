#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace corbelle::rec {

// A length of time as a user writes it: seconds ("90", "1.5"), or numbers with units in the
// order h, m, s, each at most once ("1.5s", "10m", "1h30m", "2m0.5s"). Nothing for anything else,
// for signs, infinities and for a time that is not above zero.
std::optional<double> ParseSeconds(std::string_view text);

// A size in bytes: a number alone, or with B, K, M or G (KB, MB, GB, KiB..., any case), each
// step 1024 ("650MB", "1.5G"). Nothing for anything else and for less than one byte.
std::optional<std::uint64_t> ParseBytes(std::string_view text);

// A time of day, HH:MM or HH:MM:SS on the 24-hour clock, as seconds after midnight.
std::optional<int> ParseTimeOfDay(std::string_view text);

} // namespace corbelle::rec
