/*
 * Offers one device, named after the configured signal, and opens streams that each carry their
 * own copy of that signal.
 */
#include "platform/audio/wavein/NullCaptureBackend.h"

#include "platform/audio/wavein/NullCaptureStream.h"

namespace corbelle::platform {

bool NullCaptureBackend::Scan(std::vector<CaptureDevice>& devices, std::string&) {
  devices.push_back({signal_.Describe(), "null", CaptureDeviceKind::Null, "", "", 2, 0});
  return true;
}

WaveInStatus NullCaptureBackend::Open(const CaptureDevice&, const SampleSpec& sampleSpec,
                                      std::shared_ptr<CaptureSink> sink,
                                      std::unique_ptr<CaptureStream>& stream) {
  // At a rate of 0 no frame would ever fall due, so such a spec is refused before a thread starts.
  if (sampleSpec.rate == 0 || sampleSpec.channels == 0) return WaveIn::kBadFormat;
  stream = std::make_unique<NullCaptureStream>(signal_, sampleSpec, std::move(sink));
  return WaveIn::kOk;
}

} // namespace corbelle::platform
