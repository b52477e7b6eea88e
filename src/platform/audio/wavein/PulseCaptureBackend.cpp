#include "platform/audio/wavein/PulseCaptureBackend.h"

#include "platform/audio/wavein/PulseClient.h"
#include "platform/audio/wavein/ServerChannels.h"

namespace corbelle::platform {

namespace {

constexpr const char* kIdentity = "server";
constexpr std::uint16_t kUsualChannels = 2;

} // namespace

PulseCaptureBackend::PulseCaptureBackend(std::shared_ptr<ServerSource> source,
                                         PulseCaptureOptions options)
    : source_(std::move(source)), options_(options), channelMaps_(options.answerTime) {}

bool PulseCaptureBackend::Scan(std::vector<CaptureDevice>& devices, std::string& reason) {
  devices.clear();
  channelMaps_.Forget();
  // Asked and answered on this thread: a scan needs no loop of its own.
  const auto client = PulseClient::Connect(options_.answerTime, reason);
  if (client == nullptr) return false;
  CaptureDevice device;
  device.name = Name();
  device.identity = kIdentity;
  device.kind = CaptureDeviceKind::Server;
  // What the device records by default: the default source's channels.
  const auto map = ServerChannels::Of(*client, "");
  device.channels = map ? map->channels : kUsualChannels;
  devices.push_back(device);
  return true;
}

std::vector<std::string> PulseCaptureBackend::ChannelNames(const CaptureDevice& device) {
  const auto map = channelMaps_.Of(source_->Get().name);
  return map ? ServerChannels::Names(*map) : NumberedChannels(device.channels);
}

WaveInStatus PulseCaptureBackend::Open(const CaptureDevice& device, const SampleSpec& sampleSpec,
                                       std::shared_ptr<CaptureSink> sink,
                                       std::unique_ptr<CaptureStream>& stream) {
  if (device.identity != kIdentity) return WaveIn::kBadDeviceId;
  const std::string source = source_->Get().name;
  const auto map = channelMaps_.Of(source);
  return PulseCaptureStream::Open(source, sampleSpec, std::move(sink), options_, stream,
                                  map && map->channels == sampleSpec.channels ? map : std::nullopt);
}

} // namespace corbelle::platform
