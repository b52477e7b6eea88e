#pragma once

#include <cstdint>

namespace corbelle {

// The highest sample rate the window accepts and the effect chain designs its filters for.
inline constexpr std::int32_t kMaxSampleRate = 96000;

} // namespace corbelle
