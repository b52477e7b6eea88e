/*
 * Plays a capture device without hardware or a thread of its own. Interface calls other than
 * FramesLost are logged and may then end in a scripted failure. AddBuffer queues header pointers,
 * Fill copies samples into them in order, and HandBackFront posts each finished one to the window
 * given to Open. One device can be open at a time, and Close succeeds only once the queue is
 * empty.
 */
#include "platform/wavein/FakeWaveIn.h"

#include <algorithm>
#include <cstring>

namespace corbelle::platform {

FakeWaveIn::FakeWaveIn(std::shared_ptr<WindowSystem> windows, std::vector<std::string> devices)
    : windows_(std::move(windows)), devices_(std::move(devices)) {}

namespace {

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

std::optional<WaveInStatus> FakeWaveIn::Called(Call call, const std::string& detail) {
  // Logged before the plan is asked, so failed calls appear too: Open on device 0 logs "Open 0",
  // Start just "Start".
  log_.push_back(detail.empty() ? Name(call) : Name(call) + (" " + detail));
  return failures_.Called(call);
}

void FakeWaveIn::RefreshDevices() {
  // A failed scan leaves the list as it was.
  if (Called(Call::RefreshDevices, "")) return;
  ++scans_;
  // nextScan_ is kept, so later scans find the same list again.
  if (nextScan_) devices_ = *nextScan_;
}

std::int32_t FakeWaveIn::DeviceCount() {
  // The system call has no status: a failing count reads as no devices.
  if (Called(Call::DeviceCount, "")) return 0;
  return static_cast<std::int32_t>(devices_.size());
}

WaveInStatus FakeWaveIn::GetDevCaps(std::int32_t device, WaveInCaps& caps) {
  if (const auto failure = Called(Call::GetDevCaps, std::to_string(device))) return *failure;
  if (device < 0 || device >= static_cast<std::int32_t>(devices_.size())) return kBadDeviceId;
  caps.productName = devices_[static_cast<std::size_t>(device)].substr(0, WaveInCaps::kNameLength);
  caps.channels = 2;
  caps.identity = devices_[static_cast<std::size_t>(device)];
  return kOk;
}

WaveInStatus FakeWaveIn::Open(WaveInHandle& handle, std::int32_t device, const WaveFormat& format,
                              WindowHandle callbackWindow) {
  format_ = format;
  device_ = device;
  window_ = callbackWindow;
  if (const auto failure = Called(Call::Open, std::to_string(device))) return *failure;
  if (open_ != 0) return kAllocated;
  // Handles count up from 0x5000, so after a reopen the old one no longer passes Known.
  open_ = handle = nextHandle_++;
  framesLost_ = 0;
  failed_ = false;
  return kOk;
}

WaveInStatus FakeWaveIn::Prepare(WaveInHandle handle, WaveInHeader& header) {
  if (const auto failure = Called(Call::Prepare, Index(header))) return *failure;
  if (!Known(handle)) return kInvalidHandle;
  header.flags |= kPrepared;
  return kOk;
}

WaveInStatus FakeWaveIn::Unprepare(WaveInHandle handle, WaveInHeader& header) {
  if (const auto failure = Called(Call::Unprepare, Index(header))) return *failure;
  if (!Known(handle)) return kInvalidHandle;
  if ((header.flags & kInQueue) != 0) return kStillRecording;
  header.flags &= ~kPrepared;
  return kOk;
}

WaveInStatus FakeWaveIn::AddBuffer(WaveInHandle handle, WaveInHeader& header) {
  if (const auto failure = Called(Call::AddBuffer, Index(header))) return *failure;
  if (!Known(handle)) return kInvalidHandle;
  if ((header.flags & kPrepared) == 0) return kUnprepared;
  // Flags 0x3 (prepared, done) become 0x12 (prepared, in queue).
  header.flags = (header.flags & ~kDone) | kInQueue;
  // Stop tells a partly filled buffer from an untouched one by this count, so it must start at 0.
  header.bytesRecorded = 0;
  queue_.push_back(&header);
  return kOk;
}

WaveInStatus FakeWaveIn::Start(WaveInHandle handle) {
  if (const auto failure = Called(Call::Start, "")) return *failure;
  return Known(handle) ? kOk : kInvalidHandle;
}

WaveInStatus FakeWaveIn::Stop(WaveInHandle handle) {
  if (const auto failure = Called(Call::Stop, "")) return *failure;
  if (!Known(handle)) return kInvalidHandle;
  // Only a front buffer that holds data goes back; the others stay queued, and Close answers
  // kStillRecording until they are handed back, as Reset does.
  if (!queue_.empty() && queue_.front()->bytesRecorded > 0) HandBackFront();
  return kOk;
}

WaveInStatus FakeWaveIn::Reset(WaveInHandle handle) {
  if (const auto failure = Called(Call::Reset, "")) return *failure;
  if (!Known(handle)) return kInvalidHandle;
  // Untouched buffers go back too, with bytesRecorded 0.
  while (!queue_.empty())
    HandBackFront();
  return kOk;
}

WaveInStatus FakeWaveIn::Close(WaveInHandle handle) {
  if (const auto failure = Called(Call::Close, "")) return *failure;
  if (!Known(handle)) return kInvalidHandle;
  if (!queue_.empty()) return kStillRecording;
  open_ = 0;
  return kOk;
}

std::uint64_t FakeWaveIn::FramesLost(WaveInHandle handle) const {
  return Known(handle) ? framesLost_ : 0;
}

void FakeWaveIn::FailForGood() {
  log_.push_back("(device lost)");
  // The queue is left alone; Reset still hands its buffers back.
  failed_ = true;
  windows_->PostMessage(window_, kMessageFailed, open_, 0);
}

int FakeWaveIn::Fill(int count, std::span<const std::int16_t> samples) {
  if (failed_) return 0;
  int filled = 0;
  // Every buffer gets the same samples from their start; asked for 3 with 2 queued, this returns
  // 2.
  for (; filled < count && !queue_.empty(); ++filled) {
    FillPartly(samples);
    HandBackFront();
  }
  return filled;
}

void FakeWaveIn::FillPartly(std::span<const std::int16_t> samples) {
  if (queue_.empty()) return;
  WaveInHeader* header = queue_.front();
  // Counted in bytes: 4 samples are 8 bytes, and a 6-byte buffer takes 6 of them. The copy begins
  // at the start of the buffer, so a second call overwrites the first.
  const std::size_t bytes = std::min<std::size_t>(samples.size_bytes(), header->bufferLength);
  std::memcpy(header->data, samples.data(), bytes);
  header->bytesRecorded = static_cast<std::uint32_t>(bytes);
}

// Needs a non-empty queue. The header leaves the queue and its flags change before the post, so
// the receiver finds it done and may add it again. It must run before Close clears open_, which
// the message carries.
void FakeWaveIn::HandBackFront() {
  WaveInHeader& header = *queue_.front();
  queue_.pop_front();
  header.flags = (header.flags & ~kInQueue) | kDone;
  windows_->PostMessage(window_, kMessageData, open_, reinterpret_cast<std::intptr_t>(&header));
}

} // namespace corbelle::platform
