/*
 * Builds the program's wave input and mixer over one set of capture backends. The environment
 * names the backends and their order, each name is looked up in a table of makers, and the
 * resulting list goes into a device list. Wave input and mixer share that device list, and the
 * mixer also shares the chosen server source with the PipeWire and PulseAudio backends.
 */
#include "platform/audio/wavein/SystemCapture.h"

#include "platform/audio/mixer/SystemMixer.h"
#include "platform/audio/wavein/AlsaCaptureBackend.h"
#include "platform/audio/wavein/CaptureDeviceList.h"
#include "platform/audio/wavein/NullCaptureBackend.h"
#include "platform/audio/wavein/PipeWireCaptureBackend.h"
#include "platform/audio/wavein/PulseCaptureBackend.h"
#include "platform/audio/wavein/ServerSource.h"
#include "platform/audio/wavein/StreamWaveIn.h"

#include <array>
#include <cstdlib>
#include <functional>
#include <sstream>

namespace corbelle::platform {

namespace {

constexpr const char* kDefaultOrder = "pipewire,pulse,alsa";

// Holds a maker rather than a backend, so a backend is built only when the order names it.
struct BackendRow {
  const char* name;
  std::function<std::shared_ptr<CaptureBackend>(const std::shared_ptr<ServerSource>&,
                                                const std::shared_ptr<EventLog>&)>
      make;
};

std::string Environment(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  // A variable that is set but empty counts as not set.
  return value != nullptr && *value != '\0' ? value : fallback;
}

std::shared_ptr<CaptureBackend> MakeNull(const std::shared_ptr<EventLog>& eventLog) {
  const std::string text = Environment("CORBELLE_NULL_SIGNAL", "sine:440");
  auto signal = NullSignal::Parse(text);
  if (!signal) {
    if (eventLog)
      eventLog->LogError("CORBELLE_NULL_SIGNAL \"" + text +
                         "\" is not a signal; a sine of 440 Hz is used");
    // A text that cannot be parsed is logged, if there is a log, and replaced, so a mistyped
    // signal does not stop the program from starting.
    signal = NullSignal::Parse("sine");
  }
  return std::make_shared<NullCaptureBackend>(*signal);
}

// Each backend the program knows, by the name CORBELLE_CAPTURE gives it.
const std::array<BackendRow, 4> kBackends{{
    {"pipewire", [](const auto& source,
                    const auto&) { return std::make_shared<PipeWireCaptureBackend>(source); }},
    {"pulse",
     [](const auto& source, const auto&) { return std::make_shared<PulseCaptureBackend>(source); }},
    {"alsa", [](const auto&, const auto&) { return std::make_shared<AlsaCaptureBackend>(); }},
    {"null", [](const auto&, const auto& eventLog) { return MakeNull(eventLog); }},
}};

std::vector<std::shared_ptr<CaptureBackend>> Backends(const std::shared_ptr<ServerSource>& source,
                                                      const std::shared_ptr<EventLog>& eventLog) {
  std::vector<std::shared_ptr<CaptureBackend>> backends;
  std::istringstream order(Environment("CORBELLE_CAPTURE", kDefaultOrder));
  // The backends keep the order of the names, and a name given twice makes two backends. Names
  // must match exactly: "pulse, alsa" asks for "pulse" and for " alsa" with its space, which is
  // logged and passed over. If no name matches, the list is empty.
  for (std::string name; std::getline(order, name, ',');) {
    const auto row = std::find_if(kBackends.begin(), kBackends.end(),
                                  [&](const BackendRow& r) { return name == r.name; });
    if (row != kBackends.end())
      backends.push_back(row->make(source, eventLog));
    else if (eventLog)
      eventLog->LogError("CORBELLE_CAPTURE names no capture backend \"" + name + "\"");
  }
  return backends;
}

} // namespace

SystemCapture MakeSystemCapture(std::shared_ptr<WindowSystem> windows,
                                std::shared_ptr<EventLog> eventLog) {
  // One object for both sides: what the mixer sets here is what the server backends read.
  auto source = std::make_shared<ServerSource>();
  auto devices = std::make_shared<CaptureDeviceList>(Backends(source, eventLog), eventLog);
  // The device list and the log are copied because the mixer needs them as well; windows has no
  // further use here and is moved.
  return {std::make_shared<StreamWaveIn>(std::move(windows), devices, eventLog),
          MakeSystemMixer(devices, source, eventLog)};
}

} // namespace corbelle::platform
