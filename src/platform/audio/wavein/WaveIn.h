#pragma once

#include "common/WaveFormat.h"
#include "platform/audio/wavein/FrameLoss.h"
#include "platform/desktop/window/WindowSystem.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace corbelle::platform {

using WaveInHandle = std::uintptr_t; // 0 = no open device
using WaveInStatus = std::uint32_t;  // 0 = success

// One buffer handed to a capture device. The owner keeps it alive and untouched from AddBuffer
// until the device posts it back.
struct WaveInHeader {
  std::byte* data = nullptr;
  std::uint32_t bufferLength = 0;
  std::uint32_t bytesRecorded = 0;
  std::uintptr_t user = 0;
  std::uint32_t flags = 0;
  std::uint32_t loops = 0;
  WaveInHeader* next = nullptr;
  std::uintptr_t reserved = 0;
};

struct WaveInCaps {
  static constexpr std::size_t kNameLength = 31; // the product name is cut to this
  std::string productName;
  std::uint16_t channels = 0;
  // What names the device across scans, whatever its place in the list.
  std::string identity;
};

// Wave input: capture devices that fill queued buffers and post each back to a window.
class WaveIn {
public:
  static constexpr WaveInStatus kOk = 0;
  static constexpr WaveInStatus kError = 1;
  static constexpr WaveInStatus kBadDeviceId = 2;
  static constexpr WaveInStatus kAllocated = 4;
  static constexpr WaveInStatus kInvalidHandle = 5;
  static constexpr WaveInStatus kInvalidParameter = 11;
  static constexpr WaveInStatus kBadFormat = 32;
  static constexpr WaveInStatus kStillRecording = 33;
  static constexpr WaveInStatus kUnprepared = 34;

  // The device that stands for the system's choice.
  static constexpr std::int32_t kMapper = -1;
  // Posted to the callback window for every buffer handed back; lParam is the header's address.
  static constexpr std::uint32_t kMessageData = 960;
  // Posted once when the device stops delivering for good (it or its sound server went away);
  // wParam is the device's handle. Stop, reset and close still work afterwards.
  static constexpr std::uint32_t kMessageFailed = 961;

  // Header flags.
  static constexpr std::uint32_t kDone = 0x1;
  static constexpr std::uint32_t kPrepared = 0x2;
  static constexpr std::uint32_t kInQueue = 0x10;

  virtual ~WaveIn() = default;

  // The devices are those of the last scan, so an index keeps naming the device it named until
  // the next RefreshDevices; a device that went away meanwhile fails to open.
  virtual void RefreshDevices() = 0;
  virtual std::int32_t DeviceCount() = 0;
  virtual WaveInStatus GetDevCaps(std::int32_t device, WaveInCaps& caps) = 0;
  // The names of the channels the device records now, in the order it delivers them: a sound
  // server's positions of the chosen source ("Front Left", "Aux 3"), else "Channel N". As many as
  // the device gives a stream opened at its own count; empty past the list.
  virtual std::vector<std::string> ChannelNames(std::int32_t device) = 0;
  // Sets handle only on success.
  virtual WaveInStatus Open(WaveInHandle& handle, std::int32_t device, const WaveFormat& format,
                            WindowHandle callbackWindow) = 0;
  virtual WaveInStatus Prepare(WaveInHandle handle, WaveInHeader& header) = 0;
  virtual WaveInStatus Unprepare(WaveInHandle handle, WaveInHeader& header) = 0;
  virtual WaveInStatus AddBuffer(WaveInHandle handle, WaveInHeader& header) = 0;
  virtual WaveInStatus Start(WaveInHandle handle) = 0;
  // Stops filling; the partly filled buffer is posted back.
  virtual WaveInStatus Stop(WaveInHandle handle) = 0;
  // Stops and posts back every queued buffer.
  virtual WaveInStatus Reset(WaveInHandle handle) = 0;
  virtual WaveInStatus Close(WaveInHandle handle) = 0;
  // Frames the device dropped because no buffer was read in time, since Open.
  virtual std::uint64_t FramesLost(WaveInHandle handle) const = 0;
  // The same frames at their places in the recording, in order.
  virtual std::vector<FrameLoss> Losses(WaveInHandle handle) const = 0;
};

} // namespace corbelle::platform
