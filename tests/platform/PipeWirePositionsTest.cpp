/*
 * Checks the two steps that carry a PulseAudio source's channel positions into a PipeWire stream
 * format. PipeWirePositionsOf translates a channel map into a list of SPA positions, or gives
 * nothing when one of them cannot be translated. PipeWireFormatOf then puts such a list into the
 * format, provided its length matches the channel count. The tests need no sound server, as both
 * work on plain values.
 */
#include "platform/audio/wavein/PipeWireFormat.h"

#include <gtest/gtest.h>

#include <vector>

namespace corbelle::platform {
namespace {

// The positions must number no more than PA_CHANNELS_MAX, as they are copied into the map's fixed
// array.
pa_channel_map Map(std::vector<pa_channel_position_t> positions) {
  pa_channel_map map;
  pa_channel_map_init(&map);
  map.channels = static_cast<std::uint8_t>(positions.size());
  for (std::size_t c = 0; c < positions.size(); ++c)
    map.map[c] = positions[c];
  return map;
}

// A source's positions as libpulse tells them become the graph's, auxiliary ones in order; a
// position the graph has no name for gives none, so the stream keeps the usual layout.
TEST(PipeWirePositions, ASourcesMapBecomesTheGraphsPositions) {
  const struct {
    std::vector<pa_channel_position_t> pulse;
    std::optional<std::vector<std::uint32_t>> spa;
  } cases[] = {
      {{PA_CHANNEL_POSITION_FRONT_LEFT, PA_CHANNEL_POSITION_FRONT_RIGHT,
        PA_CHANNEL_POSITION_REAR_LEFT, PA_CHANNEL_POSITION_REAR_RIGHT},
       std::vector<std::uint32_t>{SPA_AUDIO_CHANNEL_FL, SPA_AUDIO_CHANNEL_FR, SPA_AUDIO_CHANNEL_RL,
                                  SPA_AUDIO_CHANNEL_RR}},
      {{PA_CHANNEL_POSITION_AUX0, PA_CHANNEL_POSITION_AUX31, PA_CHANNEL_POSITION_LFE},
       std::vector<std::uint32_t>{SPA_AUDIO_CHANNEL_AUX0, SPA_AUDIO_CHANNEL_AUX31,
                                  SPA_AUDIO_CHANNEL_LFE}},
      {{PA_CHANNEL_POSITION_MONO}, std::vector<std::uint32_t>{SPA_AUDIO_CHANNEL_MONO}},
      {{PA_CHANNEL_POSITION_FRONT_LEFT, PA_CHANNEL_POSITION_INVALID}, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PipeWirePositionsOf(Map(c.pulse)), c.spa);
}

TEST(PipeWirePositions, TheFormatTakesThePositionsGivenOrElseTheUsualLayout) {
  const SampleSpec quad{SampleFormat::F32, 48000, 4};
  const std::vector<std::uint32_t> aux{SPA_AUDIO_CHANNEL_AUX0, SPA_AUDIO_CHANNEL_AUX1,
                                       SPA_AUDIO_CHANNEL_AUX2, SPA_AUDIO_CHANNEL_AUX3};
  const auto given = PipeWireFormatOf(quad, aux);
  ASSERT_TRUE(given);
  // The format's position array has a fixed size larger than this stream needs, so just the first
  // four entries, one per channel, are compared.
  EXPECT_EQ(std::vector<std::uint32_t>(given->position, given->position + 4), aux);
  // Positions of another count are not the stream's.
  const auto usual = PipeWireFormatOf(quad, std::span(aux).first(2));
  ASSERT_TRUE(usual);
  // Two positions were offered for four channels, so neither is used: the result is the plain quad
  // layout, not AUX0 and AUX1 followed by defaults.
  EXPECT_EQ(std::vector<std::uint32_t>(usual->position, usual->position + 4),
            (std::vector<std::uint32_t>{SPA_AUDIO_CHANNEL_FL, SPA_AUDIO_CHANNEL_FR,
                                        SPA_AUDIO_CHANNEL_RL, SPA_AUDIO_CHANNEL_RR}));
}

} // namespace
} // namespace corbelle::platform
