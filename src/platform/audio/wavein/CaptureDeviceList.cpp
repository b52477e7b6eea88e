/*
 * Asks the backends in order for their devices, tags each device with the index of the backend
 * that found it and keeps the result as the current list. BackendOf turns that index back into the
 * backend. mutex_ guards the list and the log state; the backends do not change after
 * construction, so BackendOf reads them without locking.
 */
#include "platform/audio/wavein/CaptureDeviceList.h"

#include <algorithm>

namespace corbelle::platform {

namespace {

bool HasServer(const std::vector<CaptureDevice>& devices) {
  return std::any_of(devices.begin(), devices.end(),
                     [](const CaptureDevice& d) { return d.kind == CaptureDeviceKind::Server; });
}

} // namespace

CaptureDeviceList::CaptureDeviceList(std::vector<std::shared_ptr<CaptureBackend>> backends,
                                     std::shared_ptr<EventLog> eventLog)
    : backends_(std::move(backends)), eventLog_(std::move(eventLog)) {}

std::vector<CaptureDevice> CaptureDeviceList::Rescan() {
  std::lock_guard lock(mutex_);
  std::vector<CaptureDevice> devices;
  for (std::size_t i = 0; i < backends_.size(); ++i) {
    // A backend that is no server is scanned even after a server answered, and a server that
    // listed no device does not stop the next one.
    if (backends_[i]->IsServer() && HasServer(devices)) continue;
    Scan(i, devices);
  }
  if (HasServer(devices))
    std::erase_if(
        devices, [](const CaptureDevice& d) { return d.kind == CaptureDeviceKind::SystemDefault; });
  devices_ = devices;
  scanned_ = true;
  return devices;
}

void CaptureDeviceList::Scan(std::size_t index, std::vector<CaptureDevice>& devices) {
  std::vector<CaptureDevice> found;
  std::string reason;
  if (!backends_[index]->Scan(found, reason)) {
    if (eventLog_ != nullptr && logged_[index] != reason)
      eventLog_->LogError("Capture through " + backends_[index]->Name() +
                          " is not used: " + reason);
    logged_[index] = reason;
    return;
  }
  // A scan that works forgets the reason, so the same failure later is logged again.
  logged_.erase(index);
  for (CaptureDevice& device : found) {
    device.backend = index;
    devices.push_back(std::move(device));
  }
}

std::vector<CaptureDevice> CaptureDeviceList::Devices() {
  {
    std::lock_guard lock(mutex_);
    if (scanned_) return devices_;
  }
  // The lock is released by now, as Rescan takes the same mutex, which is not recursive.
  return Rescan();
}

CaptureBackend& CaptureDeviceList::BackendOf(const CaptureDevice& device) const {
  return *backends_.at(device.backend);
}

} // namespace corbelle::platform
