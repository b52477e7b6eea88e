/*
 * Turns wave input calls on handles into work on a capture queue and a backend stream, one such
 * pair for each open device. Open looks the device up in the shared list, builds the queue, has
 * the device's backend make a stream that feeds it, and files the pair under a new handle. Later
 * calls find the pair by that handle. The mutex guards the handle map and the counter; work on a
 * pair that Find returned happens outside it.
 */
#include "platform/audio/wavein/StreamWaveIn.h"

#include "common/SampleFormat.h"

namespace corbelle::platform {

StreamWaveIn::StreamWaveIn(std::shared_ptr<WindowSystem> windows,
                           std::shared_ptr<CaptureDeviceList> devices,
                           std::shared_ptr<EventLog> eventLog)
    : windows_(std::move(windows)), devices_(std::move(devices)), eventLog_(std::move(eventLog)) {}

StreamWaveIn::~StreamWaveIn() {
  // Streams end before their queues stop taking: nothing is posted for a gone owner.
  std::lock_guard lock(mutex_);
  // Members are destroyed only after this body, so the window system that each queue's owner
  // points to is still held here.
  for (auto& [handle, opened] : open_) {
    opened->queue->Close();
    opened->stream.reset();
  }
}

void StreamWaveIn::RefreshDevices() { devices_->Rescan(); }

std::int32_t StreamWaveIn::DeviceCount() {
  return static_cast<std::int32_t>(devices_->Devices().size());
}

bool StreamWaveIn::DeviceAt(std::int32_t device, CaptureDevice& found) {
  const auto devices = devices_->Devices();
  // The mapper stands for the first device of the list. With an empty list, index 0 fails the
  // range check below like any other, and found stays untouched.
  if (device == kMapper) device = 0;
  if (device < 0 || device >= static_cast<std::int32_t>(devices.size())) return false;
  found = devices[static_cast<std::size_t>(device)];
  return true;
}

WaveInStatus StreamWaveIn::GetDevCaps(std::int32_t device, WaveInCaps& caps) {
  CaptureDevice found;
  if (!DeviceAt(device, found)) return kBadDeviceId;
  // A longer name is cut to kNameLength; a shorter one is kept whole.
  caps.productName = found.name.substr(0, WaveInCaps::kNameLength);
  caps.identity = found.identity;
  caps.channels = found.channels;
  return kOk;
}

std::vector<std::string> StreamWaveIn::ChannelNames(std::int32_t device) {
  CaptureDevice found;
  if (!DeviceAt(device, found)) return {};
  return devices_->BackendOf(found).ChannelNames(found);
}

WaveInStatus StreamWaveIn::Open(WaveInHandle& handle, std::int32_t device, const WaveFormat& format,
                                WindowHandle callbackWindow) {
  CaptureDevice found;
  if (!DeviceAt(device, found)) return kBadDeviceId;
  const auto sampleFormat = SampleFormatOf(format);
  if (!sampleFormat) return kBadFormat;
  const SampleSpec sampleSpec{*sampleFormat, format.samplesPerSec, format.channels};
  CaptureBackend& backend = devices_->BackendOf(found);
  // Held through the backend's Open, so two threads cannot be given the same handle number.
  std::lock_guard lock(mutex_);
  const WaveInHandle next = nextHandle_;
  auto opened = std::make_unique<Opened>();
  // The queue needs its handle before the stream exists, so the number is read here but used up
  // only on success. If the open for 0x1000 fails, the next attempt gets 0x1000 again. The window
  // system goes in as a plain pointer, which windows_ keeps alive.
  CaptureQueue::Owner owner{windows_.get(), callbackWindow, next, {}};
  if (eventLog_ != nullptr)
    owner.onFailure = [log = eventLog_, name = found.name](const std::string& reason) {
      log->LogError("Capture from " + name + " stopped: " + reason);
    };
  opened->queue =
      std::make_shared<CaptureQueue>(std::move(owner), sampleSpec.FrameBytes(), sampleSpec.rate);
  const WaveInStatus status = backend.Open(found, sampleSpec, opened->queue, opened->stream);
  if (status != kOk) return status;
  if (opened->stream == nullptr) return kError;
  open_.emplace(next, std::move(opened));
  ++nextHandle_;
  handle = next;
  return kOk;
}

// The lock is let go on return, so the pointer is good only until the handle is closed. Opening or
// closing other handles does not move the pair.
StreamWaveIn::Opened* StreamWaveIn::Find(WaveInHandle handle) const {
  std::lock_guard lock(mutex_);
  const auto it = open_.find(handle);
  return it == open_.end() ? nullptr : it->second.get();
}

std::shared_ptr<CaptureQueue> StreamWaveIn::QueueOf(WaveInHandle handle) const {
  const Opened* opened = Find(handle);
  return opened == nullptr ? nullptr : opened->queue;
}

WaveInStatus StreamWaveIn::Prepare(WaveInHandle handle, WaveInHeader& header) {
  if (Find(handle) == nullptr) return kInvalidHandle;
  // A header without data is refused here, and AddBuffer takes only headers that carry the
  // prepared flag.
  if (header.data == nullptr) return kInvalidParameter;
  header.flags |= kPrepared;
  return kOk;
}

WaveInStatus StreamWaveIn::Unprepare(WaveInHandle handle, WaveInHeader& header) {
  if (Find(handle) == nullptr) return kInvalidHandle;
  if ((header.flags & kInQueue) != 0) return kStillRecording;
  header.flags &= ~kPrepared;
  return kOk;
}

WaveInStatus StreamWaveIn::AddBuffer(WaveInHandle handle, WaveInHeader& header) {
  Opened* opened = Find(handle);
  if (opened == nullptr) return kInvalidHandle;
  if ((header.flags & kPrepared) == 0) return kUnprepared;
  if ((header.flags & kInQueue) != 0) return kStillRecording;
  opened->queue->Add(header);
  return kOk;
}

WaveInStatus StreamWaveIn::Start(WaveInHandle handle) {
  Opened* opened = Find(handle);
  if (opened == nullptr) return kInvalidHandle;
  // A queue that has failed is not started again; the caller has to close this handle and open
  // another.
  if (opened->queue->HasFailed()) return kError;
  // The queue takes frames before the stream sends its first.
  opened->queue->Start();
  const WaveInStatus status = opened->stream->Start();
  // The queue was started ahead of the stream, so a stream that fails to start has to be followed
  // by stopping the queue again.
  if (status != kOk) opened->queue->Stop();
  return status;
}

WaveInStatus StreamWaveIn::Stop(WaveInHandle handle) {
  Opened* opened = Find(handle);
  if (opened == nullptr) return kInvalidHandle;
  // The reverse of Start: the stream ends its delivery before the queue stops taking frames.
  opened->stream->Stop();
  opened->queue->Stop();
  return kOk;
}

WaveInStatus StreamWaveIn::Reset(WaveInHandle handle) {
  Opened* opened = Find(handle);
  if (opened == nullptr) return kInvalidHandle;
  opened->stream->Stop();
  // Differs from Stop only in what the queue is told to do; the stream is stopped in the same way.
  opened->queue->Reset();
  return kOk;
}

WaveInStatus StreamWaveIn::Close(WaveInHandle handle) {
  std::unique_ptr<Opened> closing;
  {
    std::lock_guard lock(mutex_);
    const auto it = open_.find(handle);
    if (it == open_.end()) return kInvalidHandle;
    // Refused before anything is changed, so the handle stays open and usable.
    if (!it->second->queue->Empty()) return kStillRecording;
    // Taken out of the map under the lock but ended after it is released, so a stream that is slow
    // to end does not hold up calls on other handles.
    closing = std::move(it->second);
    open_.erase(it);
  }
  closing->queue->Close();
  closing->stream.reset();
  return kOk;
}

std::uint64_t StreamWaveIn::FramesLost(WaveInHandle handle) const {
  const Opened* opened = Find(handle);
  // An unknown handle gives 0, the same as a device that lost nothing.
  return opened == nullptr ? 0 : opened->queue->FramesLost();
}

std::vector<FrameLoss> StreamWaveIn::Losses(WaveInHandle handle) const {
  const Opened* opened = Find(handle);
  return opened == nullptr ? std::vector<FrameLoss>{} : opened->queue->Losses();
}

} // namespace corbelle::platform
