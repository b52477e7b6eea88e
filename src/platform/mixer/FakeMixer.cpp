/*
 * Logs each Open and Close, failed ones included, and keeps the open handles in a set.
 */
#include "platform/mixer/FakeMixer.h"

namespace corbelle::platform {

MixerStatus FakeMixer::Open(MixerHandle& handle, std::int32_t waveInDevice) {
  log_.push_back("Open " + std::to_string(waveInDevice));
  if (failOpen_ != kOk) return failOpen_;
  if (waveInDevice < 0 || waveInDevice >= deviceCount_) return kBadDeviceId;
  handle = nextHandle_++;
  open_.insert(handle);
  return kOk;
}

MixerStatus FakeMixer::Close(MixerHandle handle) {
  log_.push_back("Close");
  // A second Close of one handle erases nothing and yields kInvalidHandle.
  return open_.erase(handle) == 1 ? kOk : kInvalidHandle;
}

} // namespace corbelle::platform
