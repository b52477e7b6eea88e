#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace corbelle {

// The highest sample rate the window accepts and the effect chain designs its filters for.
inline constexpr std::int32_t kMaxSampleRate = 96000;

// What the user is told of a rate text that ParseSampleRate refuses.
inline constexpr char kInvalidSampleRate[] = "Invalid sample rate!";

// A rate text is a whole number from 1 to kMaxSampleRate, spaces around it allowed, nothing else.
std::optional<std::int32_t> ParseSampleRate(std::string_view text);

} // namespace corbelle
