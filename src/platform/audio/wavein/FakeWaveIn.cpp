/*
 * Puts a script in front of inner_: the operations listed in Call go through Called, which logs
 * them and may return a chosen status before inner_ sees anything, while ChannelNames, FramesLost
 * and Losses pass straight through. The test's own hands, such as Fill and FailForGood, act on the
 * queue of the handle in open_, so they need an Open that succeeded. That queue takes samples only
 * while it is started.
 */
#include "platform/audio/wavein/FakeWaveIn.h"

#include <algorithm>

namespace corbelle::platform {

namespace {

std::shared_ptr<CaptureDeviceList> ListOf(std::shared_ptr<FakeCaptureBackend> backend) {
  return std::make_shared<CaptureDeviceList>(
      std::vector<std::shared_ptr<CaptureBackend>>{std::move(backend)}, nullptr);
}

// A switch, so that a call added to the enum without its name in the log does not compile.
const char* Name(FakeWaveIn::Call call) {
  using enum FakeWaveIn::Call;
  switch (call) {
  case RefreshDevices:
    return "RefreshDevices";
  case DeviceCount:
    return "DeviceCount";
  case GetDevCaps:
    return "GetDevCaps";
  case Open:
    return "Open";
  case Prepare:
    return "Prepare";
  case Unprepare:
    return "Unprepare";
  case AddBuffer:
    return "AddBuffer";
  case Start:
    return "Start";
  case Stop:
    return "Stop";
  case Reset:
    return "Reset";
  case Close:
    return "Close";
  }
  return "?";
}

} // namespace

// backend_ is declared ahead of inner_ and so exists when ListOf wraps it. Both work on the same
// backend, which lets RefreshDevices change what inner_ finds.
FakeWaveIn::FakeWaveIn(std::shared_ptr<WindowSystem> windows, std::vector<std::string> devices)
    : backend_(std::make_shared<FakeCaptureBackend>(std::move(devices))),
      inner_(std::move(windows), ListOf(backend_)) {}

// Logged before the script is asked, so a failing call shows in the log as well, such as "Open 0"
// for device 0.
std::optional<WaveInStatus> FakeWaveIn::Called(Call call, const std::string& detail) {
  log_.push_back(detail.empty() ? Name(call) : Name(call) + (" " + detail));
  return failures_.Called(call);
}

void FakeWaveIn::RefreshDevices() {
  // A failed scan leaves the list as it was.
  if (Called(Call::RefreshDevices, "")) return;
  ++scans_;
  // A list set once serves the later scans too, until another is set.
  if (nextScan_) backend_->SetDevices(*nextScan_);
  inner_.RefreshDevices();
}

std::int32_t FakeWaveIn::DeviceCount() {
  // The system call has no status: a failing count reads as no devices.
  if (Called(Call::DeviceCount, "")) return 0;
  return inner_.DeviceCount();
}

WaveInStatus FakeWaveIn::GetDevCaps(std::int32_t device, WaveInCaps& caps) {
  if (const auto failure = Called(Call::GetDevCaps, std::to_string(device))) return *failure;
  if (device < 0) return kBadDeviceId;
  return inner_.GetDevCaps(device, caps);
}

std::vector<std::string> FakeWaveIn::ChannelNames(std::int32_t device) {
  return inner_.ChannelNames(device);
}

WaveInStatus FakeWaveIn::Open(WaveInHandle& handle, std::int32_t device, const WaveFormat& format,
                              WindowHandle callbackWindow) {
  format_ = format;
  device_ = device;
  window_ = callbackWindow;
  if (const auto failure = Called(Call::Open, std::to_string(device))) return *failure;
  const WaveInStatus status = inner_.Open(handle, device, format, callbackWindow);
  if (status == kOk) open_ = handle;
  return status;
}

WaveInStatus FakeWaveIn::Prepare(WaveInHandle handle, WaveInHeader& header) {
  // A scripted failure leaves the header as it was. The log names the buffer by its user field.
  if (const auto failure = Called(Call::Prepare, Index(header))) return *failure;
  return inner_.Prepare(handle, header);
}

WaveInStatus FakeWaveIn::Unprepare(WaveInHandle handle, WaveInHeader& header) {
  if (const auto failure = Called(Call::Unprepare, Index(header))) return *failure;
  return inner_.Unprepare(handle, header);
}

WaveInStatus FakeWaveIn::AddBuffer(WaveInHandle handle, WaveInHeader& header) {
  if (const auto failure = Called(Call::AddBuffer, Index(header))) return *failure;
  return inner_.AddBuffer(handle, header);
}

WaveInStatus FakeWaveIn::Start(WaveInHandle handle) {
  if (const auto failure = Called(Call::Start, "")) return *failure;
  return inner_.Start(handle);
}

WaveInStatus FakeWaveIn::Stop(WaveInHandle handle) {
  if (const auto failure = Called(Call::Stop, "")) return *failure;
  return inner_.Stop(handle);
}

WaveInStatus FakeWaveIn::Reset(WaveInHandle handle) {
  if (const auto failure = Called(Call::Reset, "")) return *failure;
  return inner_.Reset(handle);
}

WaveInStatus FakeWaveIn::Close(WaveInHandle handle) {
  if (const auto failure = Called(Call::Close, "")) return *failure;
  const WaveInStatus status = inner_.Close(handle);
  // A close that failed leaves open_ alone, so IsOpen stays true and the queue can still be
  // reached.
  if (status == kOk && handle == open_) open_ = 0;
  return status;
}

std::uint64_t FakeWaveIn::FramesLost(WaveInHandle handle) const {
  return inner_.FramesLost(handle);
}

std::vector<FrameLoss> FakeWaveIn::Losses(WaveInHandle handle) const {
  return inner_.Losses(handle);
}

// The number is a running total: with 100 lost so far, 150 reports 50 more, and 100 or less
// reports nothing. The queue ignores the report while it is not started.
void FakeWaveIn::SetFramesLost(std::uint64_t frames) {
  if (const auto queue = Queue()) {
    const std::uint64_t lost = queue->FramesLost();
    if (frames > lost) queue->Lost(frames - lost);
  }
}

// The log entry is written even with nothing open, and again at a second call, though the queue
// posts its failure once.
void FakeWaveIn::FailForGood() {
  log_.push_back("(device lost)");
  if (const auto queue = Queue()) queue->Failed("the fake device went away");
}

std::size_t FakeWaveIn::Queued() const {
  const auto queue = Queue();
  return queue == nullptr ? 0 : queue->Queued();
}

WaveInHeader* FakeWaveIn::Front() {
  const auto queue = Queue();
  return queue == nullptr ? nullptr : queue->Front();
}

int FakeWaveIn::Fill(int count, std::span<const std::byte> samples) {
  const auto queue = Queue();
  // After a failure the queue drops what it is given, so the buffers would go back without
  // samples.
  if (queue == nullptr || queue->HasFailed()) return 0;
  int filled = 0;
  // The loop ends with the queue: 2 buffers and a count of 3 give 2. Each buffer gets the samples
  // from their beginning again.
  for (; filled < count && queue->Front() != nullptr; ++filled) {
    const WaveInHeader* filling = queue->Front();
    FillPartly(samples);
    // A full buffer went back by itself; a partly filled one goes back as it is.
    if (queue->Front() == filling) queue->EndBuffer();
  }
  return filled;
}

void FakeWaveIn::FillPartly(std::span<const std::byte> bytes) {
  const auto queue = Queue();
  WaveInHeader* header = queue == nullptr ? nullptr : queue->Front();
  if (header == nullptr) return;
  // Cut to the front buffer: 100 bytes for a buffer with 80 left deliver 80, so the rest does not
  // run into the next buffer or the backlog.
  const std::size_t room = header->bufferLength - header->bytesRecorded;
  queue->Deliver(bytes.first(std::min(bytes.size(), room)));
}

} // namespace corbelle::platform
