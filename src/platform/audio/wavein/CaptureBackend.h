#pragma once

#include "platform/audio/wavein/CaptureDevice.h"
#include "platform/audio/wavein/CaptureSink.h"
#include "platform/audio/wavein/CaptureStream.h"
#include "platform/audio/wavein/ChannelNames.h"
#include "platform/audio/wavein/SampleSpec.h"
#include "platform/audio/wavein/WaveIn.h"

#include <memory>
#include <string>
#include <vector>

namespace corbelle::platform {

// One way of capturing sound: a sound server's client, ALSA's hardware devices, a null device.
// It lists its devices and opens one at a sample format, rate and channel count; the wave-input
// protocol (queued buffers, posting back, stop and reset) is not its business.
class CaptureBackend {
public:
  virtual ~CaptureBackend() = default;

  // For the event log and the about box: "PipeWire", "PulseAudio", "ALSA", "null".
  virtual std::string Name() const = 0;
  // A sound server's backend, which stands for the system's default device.
  virtual bool IsServer() const = 0;
  // Looks at the system again. False, with the reason, when the backend cannot be used at all
  // (its server does not answer); a backend that answers with no device is true.
  virtual bool Scan(std::vector<CaptureDevice>& devices, std::string& reason) = 0;
  // The channels the device records now, named as the server places them; numbered ("Channel
  // 1"...) as many as the scan found where the backend knows no positions.
  virtual std::vector<std::string> ChannelNames(const CaptureDevice& device) {
    return NumberedChannels(device.channels);
  }
  // Opens the device at exactly that format, or fails with kBadFormat (the format), kAllocated
  // (the device is held by another program), kBadDeviceId (it went away) or kError. Nothing is
  // delivered before Start.
  virtual WaveInStatus Open(const CaptureDevice& device, const SampleSpec& sampleSpec,
                            std::shared_ptr<CaptureSink> sink,
                            std::unique_ptr<CaptureStream>& stream) = 0;

protected:
  CaptureBackend() = default;
  CaptureBackend(const CaptureBackend&) = default;
  CaptureBackend& operator=(const CaptureBackend&) = default;
};

} // namespace corbelle::platform
