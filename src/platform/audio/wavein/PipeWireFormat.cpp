#include "platform/audio/wavein/PipeWireFormat.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace corbelle::platform {

namespace {

struct FormatRow {
  SampleFormat format;
  spa_audio_format spa;
};

constexpr std::array kFormats{
    FormatRow{SampleFormat::S16, SPA_AUDIO_FORMAT_S16_LE},
    FormatRow{SampleFormat::S24In3, SPA_AUDIO_FORMAT_S24_LE},
    FormatRow{SampleFormat::S24In4, SPA_AUDIO_FORMAT_S24_32_LE},
    FormatRow{SampleFormat::S32, SPA_AUDIO_FORMAT_S32_LE},
    FormatRow{SampleFormat::F32, SPA_AUDIO_FORMAT_F32_LE},
};

// Row n is the layout of n + 1 channels.
const std::array<std::initializer_list<spa_audio_channel>, kPipeWireMaxChannels> kLayouts{{
    {SPA_AUDIO_CHANNEL_MONO},
    {SPA_AUDIO_CHANNEL_FL, SPA_AUDIO_CHANNEL_FR},
    {SPA_AUDIO_CHANNEL_FL, SPA_AUDIO_CHANNEL_FR, SPA_AUDIO_CHANNEL_FC},
    {SPA_AUDIO_CHANNEL_FL, SPA_AUDIO_CHANNEL_FR, SPA_AUDIO_CHANNEL_RL, SPA_AUDIO_CHANNEL_RR},
    {SPA_AUDIO_CHANNEL_FL, SPA_AUDIO_CHANNEL_FR, SPA_AUDIO_CHANNEL_FC, SPA_AUDIO_CHANNEL_RL,
     SPA_AUDIO_CHANNEL_RR},
    {SPA_AUDIO_CHANNEL_FL, SPA_AUDIO_CHANNEL_FR, SPA_AUDIO_CHANNEL_FC, SPA_AUDIO_CHANNEL_LFE,
     SPA_AUDIO_CHANNEL_RL, SPA_AUDIO_CHANNEL_RR},
    {SPA_AUDIO_CHANNEL_FL, SPA_AUDIO_CHANNEL_FR, SPA_AUDIO_CHANNEL_FC, SPA_AUDIO_CHANNEL_LFE,
     SPA_AUDIO_CHANNEL_RC, SPA_AUDIO_CHANNEL_SL, SPA_AUDIO_CHANNEL_SR},
    {SPA_AUDIO_CHANNEL_FL, SPA_AUDIO_CHANNEL_FR, SPA_AUDIO_CHANNEL_FC, SPA_AUDIO_CHANNEL_LFE,
     SPA_AUDIO_CHANNEL_RL, SPA_AUDIO_CHANNEL_RR, SPA_AUDIO_CHANNEL_SL, SPA_AUDIO_CHANNEL_SR},
}};

struct PositionRow {
  pa_channel_position_t pulse;
  spa_audio_channel spa;
};

// The named positions; the auxiliary ones follow in order on both sides.
constexpr std::array kPositions{
    PositionRow{PA_CHANNEL_POSITION_MONO, SPA_AUDIO_CHANNEL_MONO},
    PositionRow{PA_CHANNEL_POSITION_FRONT_LEFT, SPA_AUDIO_CHANNEL_FL},
    PositionRow{PA_CHANNEL_POSITION_FRONT_RIGHT, SPA_AUDIO_CHANNEL_FR},
    PositionRow{PA_CHANNEL_POSITION_FRONT_CENTER, SPA_AUDIO_CHANNEL_FC},
    PositionRow{PA_CHANNEL_POSITION_REAR_CENTER, SPA_AUDIO_CHANNEL_RC},
    PositionRow{PA_CHANNEL_POSITION_REAR_LEFT, SPA_AUDIO_CHANNEL_RL},
    PositionRow{PA_CHANNEL_POSITION_REAR_RIGHT, SPA_AUDIO_CHANNEL_RR},
    PositionRow{PA_CHANNEL_POSITION_LFE, SPA_AUDIO_CHANNEL_LFE},
    PositionRow{PA_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER, SPA_AUDIO_CHANNEL_FLC},
    PositionRow{PA_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER, SPA_AUDIO_CHANNEL_FRC},
    PositionRow{PA_CHANNEL_POSITION_SIDE_LEFT, SPA_AUDIO_CHANNEL_SL},
    PositionRow{PA_CHANNEL_POSITION_SIDE_RIGHT, SPA_AUDIO_CHANNEL_SR},
    PositionRow{PA_CHANNEL_POSITION_TOP_CENTER, SPA_AUDIO_CHANNEL_TC},
    PositionRow{PA_CHANNEL_POSITION_TOP_FRONT_LEFT, SPA_AUDIO_CHANNEL_TFL},
    PositionRow{PA_CHANNEL_POSITION_TOP_FRONT_RIGHT, SPA_AUDIO_CHANNEL_TFR},
    PositionRow{PA_CHANNEL_POSITION_TOP_FRONT_CENTER, SPA_AUDIO_CHANNEL_TFC},
    PositionRow{PA_CHANNEL_POSITION_TOP_REAR_LEFT, SPA_AUDIO_CHANNEL_TRL},
    PositionRow{PA_CHANNEL_POSITION_TOP_REAR_RIGHT, SPA_AUDIO_CHANNEL_TRR},
    PositionRow{PA_CHANNEL_POSITION_TOP_REAR_CENTER, SPA_AUDIO_CHANNEL_TRC},
};

std::optional<std::uint32_t> PositionOf(pa_channel_position_t position) {
  if (position >= PA_CHANNEL_POSITION_AUX0 && position <= PA_CHANNEL_POSITION_AUX31)
    return SPA_AUDIO_CHANNEL_AUX0 + (position - PA_CHANNEL_POSITION_AUX0);
  for (const PositionRow& row : kPositions)
    if (row.pulse == position) return row.spa;
  return std::nullopt;
}

} // namespace

std::optional<std::vector<std::uint32_t>> PipeWirePositionsOf(const pa_channel_map& map) {
  std::vector<std::uint32_t> positions;
  for (std::uint8_t c = 0; c < map.channels; ++c) {
    const auto position = PositionOf(map.map[c]);
    if (!position) return std::nullopt;
    positions.push_back(*position);
  }
  return positions;
}

std::optional<spa_audio_info_raw> PipeWireFormatOf(const SampleSpec& sampleSpec,
                                                   std::span<const std::uint32_t> positions) {
  if (sampleSpec.rate == 0 || sampleSpec.channels == 0 ||
      sampleSpec.channels > kPipeWireMaxChannels)
    return std::nullopt;
  spa_audio_info_raw info{};
  for (const FormatRow& row : kFormats)
    if (row.format == sampleSpec.format) info.format = row.spa;
  if (info.format == SPA_AUDIO_FORMAT_UNKNOWN) return std::nullopt;
  info.rate = sampleSpec.rate;
  info.channels = sampleSpec.channels;
  std::uint32_t* position = info.position;
  if (positions.size() == sampleSpec.channels) {
    std::copy(positions.begin(), positions.end(), position);
    return info;
  }
  for (spa_audio_channel channel : kLayouts[sampleSpec.channels - 1])
    *position++ = channel;
  return info;
}

} // namespace corbelle::platform
