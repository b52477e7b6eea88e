#pragma once

#include <cstdint>

namespace corbelle::platform {

using MixerHandle = std::uintptr_t; // 0 = no open mixer
using MixerStatus = std::uint32_t;  // 0 = success

// The mixer behind a wave-input device: its lines and their controls are reached through the
// handle that Open gives.
class Mixer {
public:
  static constexpr MixerStatus kOk = 0;
  static constexpr MixerStatus kError = 1;
  static constexpr MixerStatus kBadDeviceId = 2;
  static constexpr MixerStatus kInvalidHandle = 5;

  virtual ~Mixer() = default;

  // Opens the mixer of wave-input device waveInDevice; sets handle only on success.
  virtual MixerStatus Open(MixerHandle& handle, std::int32_t waveInDevice) = 0;
  virtual MixerStatus Close(MixerHandle handle) = 0;
};

} // namespace corbelle::platform
