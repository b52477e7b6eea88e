/*
 * Presents several backends as one mixer by keeping its own table of handles. Open asks the
 * backends in turn and records which one answered, together with the handle that backend gave. The
 * calls on an open mixer go through With, which looks the chain's handle up in that table and
 * passes the call on with the inner handle. An unknown handle is refused before a backend is
 * reached.
 */
#include "platform/audio/mixer/MixerChain.h"

namespace corbelle::platform {

MixerChain::~MixerChain() {
  // Mixers still open are closed here; the raw pointers in open_ hold because backends_ is
  // destroyed only after this body has run.
  for (const auto& [handle, opened] : open_)
    opened.mixer->Close(opened.handle);
}

MixerStatus MixerChain::Open(MixerHandle& handle, std::int32_t waveInDevice) {
  // The answer when there are no backends. Otherwise the last one asked decides: kError from the
  // first and kBadDeviceId from the second gives kBadDeviceId.
  MixerStatus status = kBadDeviceId;
  for (const Backend& backend : backends_) {
    MixerHandle inner = 0;
    status = backend.mixer->Open(inner, waveInDevice);
    if (status == kOk) {
      // Backends number their handles independently: two TopologyMixer backends both begin at
      // 0x3000, so inner handles can coincide and the chain needs numbers of its own.
      handle = nextHandle_++;
      open_.emplace(handle, Opened{backend.mixer.get(), inner});
      return kOk;
    }
    if (status != kBadDeviceId && eventLog_ != nullptr)
      eventLog_->LogError("The " + backend.name + " mixer of device " +
                          std::to_string(waveInDevice) + " could not be opened (status " +
                          std::to_string(status) + ")");
  }
  return status;
}

MixerStatus MixerChain::Close(MixerHandle handle) {
  const auto it = open_.find(handle);
  if (it == open_.end()) return kInvalidHandle;
  const MixerStatus status = it->second.mixer->Close(it->second.handle);
  // Dropped even when the backend reports a failure, so a second Close of this handle answers
  // kInvalidHandle.
  open_.erase(it);
  return status;
}

MixerStatus MixerChain::With(MixerHandle handle, const Call& call) {
  if (handle == 0) {
    // The null handle is device 0's mixer, opened for this one call.
    MixerHandle opened = 0;
    if (const MixerStatus status = Open(opened, 0); status != kOk) return status;
    const Opened inner = open_.at(opened);
    const MixerStatus status = call(*inner.mixer, inner.handle);
    // The caller gets the status of the call itself; that of this Close is dropped.
    Close(opened);
    return status;
  }
  const auto it = open_.find(handle);
  if (it == open_.end()) return kInvalidHandle;
  return call(*it->second.mixer, it->second.handle);
}

MixerStatus MixerChain::GetDevCaps(MixerHandle handle, MixerCaps& caps) {
  return With(handle,
              [&](Mixer& mixer, MixerHandle inner) { return mixer.GetDevCaps(inner, caps); });
}

MixerStatus MixerChain::GetLineInfo(MixerHandle handle, MixerLine& line, std::uint32_t flags) {
  return With(handle, [&](Mixer& mixer, MixerHandle inner) {
    return mixer.GetLineInfo(inner, line, flags);
  });
}

MixerStatus MixerChain::GetLineControls(MixerHandle handle, MixerLineControls& controls,
                                        std::uint32_t flags) {
  return With(handle, [&](Mixer& mixer, MixerHandle inner) {
    return mixer.GetLineControls(inner, controls, flags);
  });
}

MixerStatus MixerChain::GetControlDetails(MixerHandle handle, MixerControlDetails& details,
                                          std::uint32_t flags) {
  return With(handle, [&](Mixer& mixer, MixerHandle inner) {
    return mixer.GetControlDetails(inner, details, flags);
  });
}

MixerStatus MixerChain::SetControlDetails(MixerHandle handle, const MixerControlDetails& details,
                                          std::uint32_t flags) {
  return With(handle, [&](Mixer& mixer, MixerHandle inner) {
    return mixer.SetControlDetails(inner, details, flags);
  });
}

} // namespace corbelle::platform
