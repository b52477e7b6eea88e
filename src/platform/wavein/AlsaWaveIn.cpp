/*
 * Turns handle-based wave input calls into calls on one AlsaCaptureDevice per handle. Open picks
 * the device from the shared list, opens a capture on it and stores it in open_; later calls look
 * it up with Find and pass the work on, and Close drops it. Prepare and Unprepare only check and
 * change the header. The lock guards the map and the handle counter, not the capture calls made
 * through Find.
 */
#include "platform/wavein/AlsaWaveIn.h"

namespace corbelle::platform {

AlsaWaveIn::AlsaWaveIn(std::shared_ptr<WindowSystem> windows,
                       std::shared_ptr<AlsaDeviceList> devices)
    : windows_(std::move(windows)), devices_(std::move(devices)) {}

AlsaWaveIn::~AlsaWaveIn() = default;

void AlsaWaveIn::RefreshDevices() { devices_->Rescan(); }

std::int32_t AlsaWaveIn::DeviceCount() {
  return static_cast<std::int32_t>(devices_->Devices().size());
}

WaveInStatus AlsaWaveIn::GetDevCaps(std::int32_t device, WaveInCaps& caps) {
  // A copy, so the range check and the lookups see one list.
  const auto devices = devices_->Devices();
  // Mapping first lets the range check cover an empty list: kMapper becomes 0, and 0 >= 0 yields
  // kBadDeviceId.
  if (device == kMapper) device = 0;
  if (device < 0 || device >= static_cast<std::int32_t>(devices.size())) return kBadDeviceId;
  caps.productName =
      devices[static_cast<std::size_t>(device)].name.substr(0, WaveInCaps::kNameLength);
  caps.identity = devices[static_cast<std::size_t>(device)].identity;
  caps.channels = 2;
  return kOk;
}

WaveInStatus AlsaWaveIn::Open(WaveInHandle& handle, std::int32_t device, const WaveFormat& format,
                              WindowHandle callbackWindow) {
  const auto devices = devices_->Devices();
  if (device == kMapper) device = 0;
  if (device < 0 || device >= static_cast<std::int32_t>(devices.size())) return kBadDeviceId;
  std::lock_guard lock(mutex_);
  const WaveInHandle next = nextHandle_;
  auto capture = std::make_unique<AlsaCaptureDevice>(*windows_, callbackWindow, next);
  const WaveInStatus status = capture->Open(devices[static_cast<std::size_t>(device)].pcm, format);
  // The counter has not moved yet: if the first Open fails, 0x1000 is tried again, and the failed
  // capture is destroyed on return.
  if (status != kOk) return status;
  open_.emplace(next, std::move(capture));
  ++nextHandle_;
  handle = next;
  return kOk;
}

// Lends a pointer that stays valid until Close erases the entry; the lock covers just the search.
AlsaCaptureDevice* AlsaWaveIn::Find(WaveInHandle handle) const {
  std::lock_guard lock(mutex_);
  const auto it = open_.find(handle);
  return it == open_.end() ? nullptr : it->second.get();
}

WaveInStatus AlsaWaveIn::Prepare(WaveInHandle handle, WaveInHeader& header) {
  if (Find(handle) == nullptr) return kInvalidHandle;
  if (header.data == nullptr) return kInvalidParameter;
  header.flags |= kPrepared;
  return kOk;
}

WaveInStatus AlsaWaveIn::Unprepare(WaveInHandle handle, WaveInHeader& header) {
  if (Find(handle) == nullptr) return kInvalidHandle;
  if ((header.flags & kInQueue) != 0) return kStillRecording;
  header.flags &= ~kPrepared;
  return kOk;
}

WaveInStatus AlsaWaveIn::AddBuffer(WaveInHandle handle, WaveInHeader& header) {
  AlsaCaptureDevice* device = Find(handle);
  if (device == nullptr) return kInvalidHandle;
  if ((header.flags & kPrepared) == 0) return kUnprepared;
  if ((header.flags & kInQueue) != 0) return kStillRecording;
  return device->AddBuffer(header);
}

WaveInStatus AlsaWaveIn::Start(WaveInHandle handle) {
  AlsaCaptureDevice* device = Find(handle);
  return device == nullptr ? kInvalidHandle : device->Start();
}

WaveInStatus AlsaWaveIn::Stop(WaveInHandle handle) {
  AlsaCaptureDevice* device = Find(handle);
  return device == nullptr ? kInvalidHandle : device->Stop();
}

WaveInStatus AlsaWaveIn::Reset(WaveInHandle handle) {
  AlsaCaptureDevice* device = Find(handle);
  return device == nullptr ? kInvalidHandle : device->Reset();
}

WaveInStatus AlsaWaveIn::Close(WaveInHandle handle) {
  AlsaCaptureDevice* device = Find(handle);
  if (device == nullptr) return kInvalidHandle;
  const WaveInStatus status = device->Close();
  // A failed close keeps the entry, so the handle can still be used for another Reset or Close.
  if (status != kOk) return status;
  std::lock_guard lock(mutex_);
  open_.erase(handle);
  return kOk;
}

std::uint64_t AlsaWaveIn::FramesLost(WaveInHandle handle) const {
  const AlsaCaptureDevice* device = Find(handle);
  // There is no status to return here, so an unknown handle reads as 0.
  return device == nullptr ? 0 : device->FramesLost();
}

} // namespace corbelle::platform
