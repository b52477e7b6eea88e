#include "platform/audio/wavein/PipeWireFormat.h"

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

} // namespace

std::optional<spa_audio_info_raw> PipeWireFormatOf(const SampleSpec& sampleSpec) {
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
  for (spa_audio_channel channel : kLayouts[sampleSpec.channels - 1])
    *position++ = channel;
  return info;
}

} // namespace corbelle::platform
