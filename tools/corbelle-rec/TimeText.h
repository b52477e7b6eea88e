#pragma once

#include <optional>
#include <string_view>

namespace corbelle::rec {

// A length of time as a user writes it: seconds ("90", "1.5"), or numbers with units in the
// order h, m, s, each at most once ("1.5s", "10m", "1h30m", "2m0.5s"). Nothing for anything else,
// for signs, infinities and for a time that is not above zero.
std::optional<double> ParseSeconds(std::string_view text);

} // namespace corbelle::rec
