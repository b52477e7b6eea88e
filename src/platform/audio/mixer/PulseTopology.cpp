#include "platform/audio/mixer/PulseTopology.h"

#include "common/Rounding.h"
#include "platform/audio/mixer/SourceComponentType.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>

namespace corbelle::platform {

namespace {

// A server that stops answering must not hang the window for long.
constexpr auto kAnswerTime = std::chrono::seconds(2);

// A boost beyond 100 % reads beyond the full scale as it is, so that a volume shown at the
// slider's end and a balance kept by scaling both channels do not lose it.
std::uint32_t ToMixer(pa_volume_t volume) {
  const double scaled = static_cast<double>(volume) * Mixer::kVolumeMax / PA_VOLUME_NORM;
  return static_cast<std::uint32_t>(RoundHalfEven(scaled));
}

pa_volume_t ToServer(std::uint32_t value) {
  const double scaled =
      static_cast<double>(std::min(value, Mixer::kVolumeMax)) * PA_VOLUME_NORM / Mixer::kVolumeMax;
  return static_cast<pa_volume_t>(RoundHalfEven(scaled));
}

std::string Property(const pa_proplist* properties, const char* key) {
  const char* value = pa_proplist_gets(properties, key);
  return value != nullptr ? value : "";
}

// What the server tells of a source: a monitor records what an output plays; otherwise its form
// factor, its active port and its description, in that order, name what it is.
std::uint32_t ComponentType(const pa_source_info& info) {
  if (info.monitor_of_sink != PA_INVALID_INDEX) return Mixer::kSrcWaveOut;
  std::string hints[] = {Property(info.proplist, PA_PROP_DEVICE_FORM_FACTOR),
                         info.active_port != nullptr ? info.active_port->name : "",
                         info.description != nullptr ? info.description : ""};
  for (const std::string& hint : hints) {
    if (hint.empty()) continue;
    const std::uint32_t type = SourceComponentType(hint);
    if (type != Mixer::kSrcUndefined) return type;
  }
  return Mixer::kSrcUndefined;
}

void OnSource(pa_context*, const pa_source_info* info, int eol, void* user) {
  if (eol != 0 || info == nullptr) return;
  PulseTopology::Source source;
  source.index = info->index;
  source.name = info->name != nullptr ? info->name : "";
  source.description = info->description != nullptr ? info->description : source.name;
  if (info->monitor_of_sink != PA_INVALID_INDEX && info->monitor_of_sink_name != nullptr)
    source.monitorOf = info->monitor_of_sink_name;
  source.componentType = ComponentType(*info);
  source.volume.assign(info->volume.values, info->volume.values + info->volume.channels);
  static_cast<std::vector<PulseTopology::Source>*>(user)->push_back(source);
}

void OnServer(pa_context*, const pa_server_info* info, void* user) {
  if (info != nullptr && info->default_source_name != nullptr)
    *static_cast<std::string*>(user) = info->default_source_name;
}

struct Success {
  bool ok = false;
};

void OnSuccess(pa_context*, int success, void* user) {
  static_cast<Success*>(user)->ok = success != 0;
}

} // namespace

std::shared_ptr<PulseTopology> PulseTopology::Connect(std::string productName,
                                                      std::shared_ptr<ServerSource> chosen,
                                                      MixerStatus& status) {
  std::shared_ptr<PulseTopology> topology(
      new PulseTopology(std::move(productName), std::move(chosen)));
  status = topology->Reconnect() ? Mixer::kOk : Mixer::kError;
  return status == Mixer::kOk ? topology : nullptr;
}

PulseTopology::~PulseTopology() = default;

bool PulseTopology::Reconnect() {
  fresh_ = false;
  client_.reset();
  std::string reason;
  client_ = PulseClient::Connect(kAnswerTime, reason);
  if (client_ != nullptr && Subscribe()) return true;
  client_.reset();
  return false;
}

// Told of every change to a source or to the server's default, before the first reading, so
// that no change between a reading and the subscription goes unseen.
bool PulseTopology::Subscribe() {
  pa_context_set_subscribe_callback(
      client_->Context(),
      [](pa_context*, pa_subscription_event_type_t, std::uint32_t, void* topology) {
        static_cast<PulseTopology*>(topology)->fresh_ = false;
      },
      this);
  const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SOURCE |
                                                        PA_SUBSCRIPTION_MASK_SERVER);
  return client_->Await(pa_context_subscribe(client_->Context(), mask, nullptr, nullptr));
}

bool PulseTopology::Connected() {
  // What the server told since the last call comes in first; a server that restarted is asked
  // again on a new connection.
  if (client_ != nullptr && client_->TakeIn()) return true;
  return Reconnect();
}

bool PulseTopology::Sources(std::vector<Source>& sources, std::string* defaultName) {
  sources.clear();
  if (!Connected()) return false;
  if (!fresh_) {
    // Marked fresh before the reading: a change told while it is under way marks it stale.
    fresh_ = true;
    sources_.clear();
    defaultName_.clear();
    if (!client_->Await(
            pa_context_get_source_info_list(client_->Context(), &OnSource, &sources_)) ||
        !client_->Await(pa_context_get_server_info(client_->Context(), &OnServer, &defaultName_))) {
      fresh_ = false;
      return false;
    }
    std::stable_partition(sources_.begin(), sources_.end(),
                          [this](const Source& s) { return s.name == defaultName_; });
  }
  sources = sources_;
  if (defaultName != nullptr) *defaultName = defaultName_;
  return true;
}

MixerStatus PulseTopology::Read(std::vector<Destination>& destinations) {
  std::vector<Source> sources;
  if (!Sources(sources)) return Mixer::kError;
  Destination waveIn{{Mixer::kDstWaveIn, 2, "Recording", {}}, {}};
  waveIn.line.controls.push_back(
      {kMuxId, Mixer::kControlMux, static_cast<std::uint32_t>(sources.size())});
  for (const Source& source : sources) {
    waveIn.sources.push_back({source.componentType,
                              static_cast<std::uint32_t>(source.volume.size()),
                              source.description,
                              {{kFirstVolumeId + source.index, Mixer::kControlVolume, 0}}});
  }
  destinations = {{{Mixer::kDstSpeakers, 2, "Playback", {}}, {}}, waveIn};
  return Mixer::kOk;
}

const PulseTopology::Source* PulseTopology::SourceOf(const std::vector<Source>& sources,
                                                     std::uint32_t controlId) const {
  for (const Source& source : sources)
    if (controlId >= kFirstVolumeId && source.index == controlId - kFirstVolumeId) return &source;
  return nullptr;
}

MixerStatus PulseTopology::GetValues(std::uint32_t controlId, std::span<std::uint32_t> values) {
  if (controlId == kMuxId) return GetMux(values);
  std::vector<Source> sources;
  if (!Sources(sources)) return Mixer::kError;
  const Source* source = SourceOf(sources, controlId);
  if (source == nullptr) return Mixer::kInvalidControl;
  for (std::size_t c = 0; c < std::min(values.size(), source->volume.size()); ++c)
    values[c] = ToMixer(source->volume[c]);
  return Mixer::kOk;
}

MixerStatus PulseTopology::SetValues(std::uint32_t controlId,
                                     std::span<const std::uint32_t> values) {
  if (controlId == kMuxId) return SetMux(values);
  std::vector<Source> sources;
  if (!Sources(sources)) return Mixer::kError;
  const Source* source = SourceOf(sources, controlId);
  if (source == nullptr) return Mixer::kInvalidControl;
  if (values.empty()) return Mixer::kOk;
  pa_cvolume volume;
  pa_cvolume_init(&volume);
  volume.channels = static_cast<std::uint8_t>(source->volume.size());
  for (std::size_t c = 0; c < source->volume.size(); ++c)
    volume.values[c] = ToServer(values[std::min(c, values.size() - 1)]);
  Success success;
  // The server tells of its own change a moment later; the next reading must not wait for that.
  fresh_ = false;
  if (!client_->Await(pa_context_set_source_volume_by_index(client_->Context(), source->index,
                                                            &volume, &OnSuccess, &success)) ||
      !success.ok)
    return Mixer::kError;
  return Mixer::kOk;
}

MixerStatus PulseTopology::GetMux(std::span<std::uint32_t> values) {
  // The source a capture records: the one chosen, or the server's default.
  std::vector<Source> sources;
  std::string chosen;
  if (!Sources(sources, &chosen)) return Mixer::kError;
  if (chosen_ != nullptr && !chosen_->Get().name.empty()) chosen = chosen_->Get().name;
  std::fill(values.begin(), values.end(), 0);
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const std::size_t item = sources.size() - 1 - i;
    if (sources[i].name == chosen && item < values.size()) values[item] = 1;
  }
  return Mixer::kOk;
}

MixerStatus PulseTopology::SetMux(std::span<const std::uint32_t> values) {
  std::vector<Source> sources;
  if (!Sources(sources)) return Mixer::kError;
  std::size_t chosen = values.size();
  for (std::size_t k = 0; k < values.size() && k < sources.size(); ++k)
    if (values[k] != 0) chosen = k;
  // The server always records from some source: with no item set, its choice stays.
  if (chosen == values.size()) return Mixer::kOk;
  const Source& source = sources[sources.size() - 1 - chosen];
  if (chosen_ != nullptr) chosen_->Set({source.name, source.monitorOf});
  return Mixer::kOk;
}

} // namespace corbelle::platform
