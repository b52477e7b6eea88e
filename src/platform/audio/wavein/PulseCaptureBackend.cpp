#include "platform/audio/wavein/PulseCaptureBackend.h"

#include "platform/audio/wavein/PulseClient.h"

#include <pulse/introspect.h>

namespace corbelle::platform {

namespace {

constexpr const char* kIdentity = "server";
constexpr std::uint16_t kUsualChannels = 2;

struct DefaultSource {
  std::string name;
  std::uint16_t channels = kUsualChannels;
};

void OnServer(pa_context*, const pa_server_info* info, void* found) {
  if (info != nullptr && info->default_source_name != nullptr)
    static_cast<DefaultSource*>(found)->name = info->default_source_name;
}

void OnSource(pa_context*, const pa_source_info* info, int eol, void* found) {
  if (eol == 0 && info != nullptr)
    static_cast<DefaultSource*>(found)->channels = info->channel_map.channels;
}

// The default source's channels, so that the device offers what it records by default; two
// when the server names none.
std::uint16_t DefaultChannels(PulseClient& client) {
  DefaultSource source;
  if (!client.Await(pa_context_get_server_info(client.Context(), &OnServer, &source)) ||
      source.name.empty())
    return kUsualChannels;
  client.Await(pa_context_get_source_info_by_name(client.Context(), source.name.c_str(), &OnSource,
                                                  &source));
  return source.channels;
}

} // namespace

PulseCaptureBackend::PulseCaptureBackend(std::shared_ptr<ServerSource> source,
                                         PulseCaptureOptions options)
    : source_(std::move(source)), options_(options) {}

bool PulseCaptureBackend::Scan(std::vector<CaptureDevice>& devices, std::string& reason) {
  devices.clear();
  // Asked and answered on this thread: a scan needs no loop of its own.
  const auto client = PulseClient::Connect(options_.answerTime, reason);
  if (client == nullptr) return false;
  CaptureDevice device;
  device.name = Name();
  device.identity = kIdentity;
  device.kind = CaptureDeviceKind::Server;
  device.channels = DefaultChannels(*client);
  devices.push_back(device);
  return true;
}

WaveInStatus PulseCaptureBackend::Open(const CaptureDevice& device, const SampleSpec& sampleSpec,
                                       std::shared_ptr<CaptureSink> sink,
                                       std::unique_ptr<CaptureStream>& stream) {
  if (device.identity != kIdentity) return WaveIn::kBadDeviceId;
  return PulseCaptureStream::Open(source_->Get().name, sampleSpec, std::move(sink), options_,
                                  stream);
}

} // namespace corbelle::platform
