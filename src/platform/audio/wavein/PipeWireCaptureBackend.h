#pragma once

#include "platform/audio/wavein/CaptureBackend.h"
#include "platform/audio/wavein/ChannelMapCache.h"
#include "platform/audio/wavein/ServerSource.h"

#include <memory>

namespace corbelle::platform {

class PipeWireProbe;

// Capture from a PipeWire daemon: one device, the daemon itself, whose lines are its sources
// and the monitors of its outputs. The line chosen in source is what a stream records; the
// desktop's default source is never changed. A stream of as many channels as the source has is
// opened at the source's own positions, so the graph hands each channel as it is.
class PipeWireCaptureBackend final : public CaptureBackend {
public:
  explicit PipeWireCaptureBackend(std::shared_ptr<ServerSource> source);
  ~PipeWireCaptureBackend() override;
  PipeWireCaptureBackend(const PipeWireCaptureBackend&) = delete;
  PipeWireCaptureBackend& operator=(const PipeWireCaptureBackend&) = delete;
  // The version of the libpipewire the program runs with, for the about box.
  static std::string LibraryVersion();

  std::string Name() const override { return "PipeWire"; }
  bool IsServer() const override { return true; }
  // True when a PipeWire daemon answers within a second (a PulseAudio daemon is not one).
  bool Scan(std::vector<CaptureDevice>& devices, std::string& reason) override;
  // The chosen source's channel positions, asked through the daemon's PulseAudio server; two
  // numbered channels where none answers.
  std::vector<std::string> ChannelNames(const CaptureDevice& device) override;
  WaveInStatus Open(const CaptureDevice& device, const SampleSpec& sampleSpec,
                    std::shared_ptr<CaptureSink> sink,
                    std::unique_ptr<CaptureStream>& stream) override;

private:
  std::shared_ptr<ServerSource> source_;
  ChannelMapCache channelMaps_;
  // Built at the first scan that finds a socket; its client context keeps the library's modules
  // loaded for the streams opened after it.
  std::unique_ptr<PipeWireProbe> probe_;
};

} // namespace corbelle::platform
