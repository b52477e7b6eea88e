#include "platform/audio/mixer/SourceComponentType.h"

#include "platform/audio/mixer/Mixer.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace corbelle::platform {

std::uint32_t SourceComponentType(const std::string& name) {
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // First match wins: "Monitor of ..." before "line", "Mic" before everything else, and a
  // headphone jack (no source type of its own) before "phone" can call it a telephone.
  static const std::pair<const char*, std::uint32_t> kWords[] = {
      {"headphone mic", Mixer::kSrcMicrophone},
      {"headphone", Mixer::kSrcUndefined},
      {"monitor", Mixer::kSrcWaveOut},
      {"mix", Mixer::kSrcWaveOut},
      {"wave", Mixer::kSrcWaveOut},
      {"mic", Mixer::kSrcMicrophone},
      {"headset", Mixer::kSrcMicrophone},
      {"webcam", Mixer::kSrcMicrophone},
      {"line", Mixer::kSrcLine},
      {"cd", Mixer::kSrcCompactDisc},
      {"aux", Mixer::kSrcAuxiliary},
      {"phone", Mixer::kSrcTelephone},
      {"beep", Mixer::kSrcPcSpeaker},
      {"speaker", Mixer::kSrcPcSpeaker},
      {"iec958", Mixer::kSrcDigital},
      {"spdif", Mixer::kSrcDigital},
      {"digital", Mixer::kSrcDigital},
      {"synth", Mixer::kSrcSynthesizer},
      {"midi", Mixer::kSrcSynthesizer},
      {"video", Mixer::kSrcAnalog},
      {"analog", Mixer::kSrcAnalog}};
  for (const auto& [word, type] : kWords)
    if (lower.find(word) != std::string::npos) return type;
  return Mixer::kSrcUndefined;
}

} // namespace corbelle::platform
