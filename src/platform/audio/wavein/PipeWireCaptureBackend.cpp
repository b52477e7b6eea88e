#include "platform/audio/wavein/PipeWireCaptureBackend.h"

#include "platform/audio/wavein/PipeWireCaptureStream.h"
#include "platform/audio/wavein/PipeWireCore.h"
#include "platform/audio/wavein/PipeWireFormat.h"
#include "platform/audio/wavein/PipeWireProbe.h"
#include "platform/audio/wavein/PipeWireSocket.h"
#include "platform/audio/wavein/ServerChannels.h"

#include <pipewire/pipewire.h>

#include <chrono>

namespace corbelle::platform {

namespace {

// The one device's identity: the daemon, whichever source it records.
constexpr const char* kIdentity = "server";
constexpr const char* kNoDaemon = "no PipeWire daemon answers";
// How long the daemon's PulseAudio server is given to tell a source's channels.
constexpr std::chrono::milliseconds kChannelsAnswer{1000};

} // namespace

PipeWireCaptureBackend::PipeWireCaptureBackend(std::shared_ptr<ServerSource> source)
    : source_(std::move(source)), channelMaps_(kChannelsAnswer) {}

PipeWireCaptureBackend::~PipeWireCaptureBackend() = default;

bool PipeWireCaptureBackend::Scan(std::vector<CaptureDevice>& devices, std::string& reason) {
  channelMaps_.Forget();
  // Where no socket is there, no daemon can answer: the library is not even set up.
  if (!PipeWireSocket::MayBeThere()) {
    reason = kNoDaemon;
    return false;
  }
  InitPipeWire();
  if (!probe_) probe_ = std::make_unique<PipeWireProbe>();
  if (!probe_->DaemonAnswers()) {
    reason = kNoDaemon;
    return false;
  }
  CaptureDevice device;
  device.name = "PipeWire";
  device.identity = kIdentity;
  device.kind = CaptureDeviceKind::Server;
  device.channels = 2;
  devices.push_back(std::move(device));
  return true;
}

WaveInStatus PipeWireCaptureBackend::Open(const CaptureDevice& device, const SampleSpec& sampleSpec,
                                          std::shared_ptr<CaptureSink> sink,
                                          std::unique_ptr<CaptureStream>& stream) {
  if (device.identity != kIdentity) return WaveIn::kBadDeviceId;
  InitPipeWire();
  const ServerSource::Choice choice = source_ ? source_->Get() : ServerSource::Choice{};
  // A monitor is recorded from its output's node, which the daemon names as the output.
  const PipeWireCaptureStream::Target target =
      choice.monitorOf.empty() ? PipeWireCaptureStream::Target{choice.name, false}
                               : PipeWireCaptureStream::Target{choice.monitorOf, true};
  const auto map = channelMaps_.Of(choice.name);
  auto positions =
      map && map->channels == sampleSpec.channels ? PipeWirePositionsOf(*map) : std::nullopt;
  return PipeWireCaptureStream::Open(sampleSpec, target, std::move(sink), stream,
                                     positions.value_or(std::vector<std::uint32_t>{}));
}

std::vector<std::string> PipeWireCaptureBackend::ChannelNames(const CaptureDevice& device) {
  const auto map = channelMaps_.Of(source_ ? source_->Get().name : "");
  return map ? ServerChannels::Names(*map) : NumberedChannels(device.channels);
}

std::string PipeWireCaptureBackend::LibraryVersion() { return pw_get_library_version(); }

} // namespace corbelle::platform
