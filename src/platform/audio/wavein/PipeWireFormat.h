#pragma once

#include "platform/audio/wavein/SampleSpec.h"

#include <pulse/channelmap.h>
#include <spa/param/audio/raw.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace corbelle::platform {

// The most channels a capture stream opens.
inline constexpr std::uint16_t kPipeWireMaxChannels = 8;

// The raw audio format a PipeWire stream is opened at for a SampleSpec: the same sample format
// (little-endian), rate and channel count, the channels placed as the usual layout of that many
// (mono, stereo, ..., 5.1, 7.1, in the order of a wave file's channel mask). Nothing for a
// sampleSpec no stream is opened at (no rate, no channels or more than eight). positions, one a
// channel, place them instead: a source's own, so that the graph hands each as it is.
std::optional<spa_audio_info_raw> PipeWireFormatOf(const SampleSpec& sampleSpec,
                                                   std::span<const std::uint32_t> positions = {});

// The graph's positions of a sound server's channel map as libpulse tells it; none where one
// has no counterpart.
std::optional<std::vector<std::uint32_t>> PipeWirePositionsOf(const pa_channel_map& map);

} // namespace corbelle::platform
