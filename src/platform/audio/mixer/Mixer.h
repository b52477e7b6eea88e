#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace corbelle::platform {

using MixerHandle = std::uintptr_t; // 0 = no open mixer
using MixerStatus = std::uint32_t;  // 0 = success

// What a mixer says about itself.
struct MixerCaps {
  std::string productName;
  std::uint32_t destinations = 0;
};

// One line of a mixer: a destination (where sound goes: the speakers, the recording) or one of a
// destination's sources (what feeds it: a microphone, a line input, ...).
struct MixerLine {
  static constexpr std::size_t kNameLength = 64;

  std::uint32_t destination = 0;
  std::uint32_t source = 0;
  std::uint32_t lineId = 0;
  std::uint32_t componentType = 0;
  std::uint32_t channels = 0;
  std::uint32_t connections = 0; // sources of a destination; 0 for a source
  std::uint32_t controls = 0;
  std::array<char, kNameLength> name{}; // the name, then NUL up to the end
};

// One control of a line: a volume, a multiplexer, ...
struct MixerControl {
  std::uint32_t controlId = 0; // never 0 for a control that exists
  std::uint32_t controlType = 0;
  std::uint32_t multipleItems = 0; // the items of a multiplexer; 0 for a volume
};

// A question for the controls of a line. The answer goes into controls, which the caller owns.
struct MixerLineControls {
  std::uint32_t lineId = 0;
  std::uint32_t controlType = 0;
  std::uint32_t count = 0;
  std::span<MixerControl> controls;
};

// The values of one control. A volume has one value per channel; a multiplexer one per item
// (1 = that item feeds the destination). The caller owns values; a call reads or writes at most
// values.size() of them.
struct MixerControlDetails {
  std::uint32_t controlId = 0;
  std::uint32_t channels = 0;
  std::uint32_t multipleItems = 0;
  std::span<std::uint32_t> values;
};

// The mixer behind a wave-input device, seen as a tree: destinations, each with its sources, each
// line with its controls. Call order: Open gives a handle; GetDevCaps, GetLineInfo,
// GetLineControls, GetControlDetails and SetControlDetails ask the mixer afresh on every call, so
// they see what other programs changed; Close gives the handle back. The null handle stands for
// the mixer of device 0. Every call answers kOk or one of the statuses below and leaves its
// records untouched unless it answers kOk.
class Mixer {
public:
  static constexpr MixerStatus kOk = 0;
  static constexpr MixerStatus kError = 1;
  static constexpr MixerStatus kBadDeviceId = 2;
  static constexpr MixerStatus kInvalidHandle = 5;
  static constexpr MixerStatus kInvalidFlag = 10;
  static constexpr MixerStatus kInvalidParameter = 11;
  static constexpr MixerStatus kInvalidLine = 1024;
  static constexpr MixerStatus kInvalidControl = 1025;
  static constexpr MixerStatus kInvalidValue = 1026;

  // How GetLineInfo finds the line: by line.destination; by line.destination and line.source; or
  // the first line (destinations first, then their sources) of line.componentType.
  static constexpr std::uint32_t kLineOfDestination = 0;
  static constexpr std::uint32_t kLineOfSource = 1;
  static constexpr std::uint32_t kLineOfComponentType = 3;
  // GetLineControls: the line's first control of the asked type, written to controls[0].
  static constexpr std::uint32_t kOneControlByType = 2;
  // Get/SetControlDetails: the control's values.
  static constexpr std::uint32_t kDetailsValue = 0;

  // Component types of destinations and sources.
  static constexpr std::uint32_t kDstSpeakers = 4;
  static constexpr std::uint32_t kDstWaveIn = 7;
  static constexpr std::uint32_t kSrcUndefined = 0x1000;
  static constexpr std::uint32_t kSrcDigital = 0x1001;
  static constexpr std::uint32_t kSrcLine = 0x1002;
  static constexpr std::uint32_t kSrcMicrophone = 0x1003;
  static constexpr std::uint32_t kSrcSynthesizer = 0x1004;
  static constexpr std::uint32_t kSrcCompactDisc = 0x1005;
  static constexpr std::uint32_t kSrcTelephone = 0x1006;
  static constexpr std::uint32_t kSrcPcSpeaker = 0x1007;
  static constexpr std::uint32_t kSrcWaveOut = 0x1008;
  static constexpr std::uint32_t kSrcAuxiliary = 0x1009;
  static constexpr std::uint32_t kSrcAnalog = 0x100A;

  // Control types.
  static constexpr std::uint32_t kControlMux = 0x70010001;
  static constexpr std::uint32_t kControlVolume = 0x50030001;
  // The full scale of a volume control's values; a sound server's boost reads beyond it.
  static constexpr std::uint32_t kVolumeMax = 65535;

  virtual ~Mixer() = default;

  // Opens the mixer of wave-input device waveInDevice; sets handle only on success.
  virtual MixerStatus Open(MixerHandle& handle, std::int32_t waveInDevice) = 0;
  virtual MixerStatus Close(MixerHandle handle) = 0;
  virtual MixerStatus GetDevCaps(MixerHandle handle, MixerCaps& caps) = 0;
  virtual MixerStatus GetLineInfo(MixerHandle handle, MixerLine& line, std::uint32_t flags) = 0;
  virtual MixerStatus GetLineControls(MixerHandle handle, MixerLineControls& controls,
                                      std::uint32_t flags) = 0;
  virtual MixerStatus GetControlDetails(MixerHandle handle, MixerControlDetails& details,
                                        std::uint32_t flags) = 0;
  virtual MixerStatus SetControlDetails(MixerHandle handle, const MixerControlDetails& details,
                                        std::uint32_t flags) = 0;
};

} // namespace corbelle::platform
