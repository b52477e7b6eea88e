/*
 * Records from a wave-input device through a ring of buffers and controls the mixer line that
 * feeds it. StartRecord plans the channels, creates and hooks a message window, opens the device
 * on it, then builds, prepares and queues the ring; StopRecord takes this down again. A filled
 * buffer comes back as a window message: the hook calls OnHookedMessage, which gives the block to
 * the owner through Hand and queues the buffer again. A non-zero waveIn_ marks a running
 * recording. The mixer methods share selectedDevice_ and mixer_, which SelectDevice and
 * RefreshDevices change together.
 */
#include "capture/WaveInRecorder.h"

#include "common/Rounding.h"
#include "common/WaveFormat.h"

#include <algorithm>

namespace corbelle {

using platform::WaveIn;

namespace {

constexpr std::uint32_t kHeaderSize = 32; // the size the calls were always given
static_assert(sizeof(platform::WaveInHeader) >= kHeaderSize);

// What a refused open means to the user.
std::string OpenFailure(platform::WaveInStatus status) {
  // StartFailure returns before it gets here with kOk, so the default serves only refusals that
  // have no sentence of their own.
  switch (status) {
  case WaveIn::kAllocated:
    return "the device is in use by another program (a sound server may hold it; its own device "
           "records from it)";
  case WaveIn::kBadDeviceId:
    return "the device or its input is not there any more";
  case WaveIn::kBadFormat:
    return "the device does not record this format";
  default:
    return "the device could not be opened";
  }
}

} // namespace

// Members are initialised in the order the header declares them: platform_ first, since hook_
// copies its pointers, and hookOwner_ before hook_, which keeps a reference to it and so also sees
// the callback added afterwards. The callback holds this, which stays valid because the class
// cannot be copied.
WaveInRecorder::WaveInRecorder(WaveInRecorderPlatform platform)
    : platform_(std::move(platform)),
      hook_("WaveInRecorder", hookOwner_,
            MessageHook::Platform{platform_.windows, platform_.eventLog, platform_.messageBox}) {
  hookOwner_.callbacks.push_back([this](bool before, bool& handled, platform::LResult& result,
                                        platform::WindowHandle window, std::uint32_t message,
                                        std::uintptr_t wParam, std::intptr_t lParam,
                                        std::int32_t& userValue) {
    OnHookedMessage(before, handled, result, window, message, wParam, lParam, userValue);
  });
}

// Members are destroyed after this body, so the device is closed and the window unhooked while
// hook_ and the platform objects still exist.
WaveInRecorder::~WaveInRecorder() {
  if (IsRecording()) StopRecord();
  if (mixer_ != 0) platform_.mixer->Close(mixer_);
}

void WaveInRecorder::OnGotData(GotDataHandler handler) { gotData_ = std::move(handler); }

void WaveInRecorder::OnDeviceFailed(std::function<void()> handler) {
  deviceFailed_ = std::move(handler);
}

bool WaveInRecorder::IsRecording() const { return waveIn_ != 0; }

void WaveInRecorder::OnGotFloatData(GotFloatDataHandler handler) {
  gotFloatData_ = std::move(handler);
}

// A sample format that SampleFormatOf cannot name is recorded as S16. No pick is passed, so
// PlanChannels chooses the channels.
bool WaveInRecorder::StartRecord(const WaveFormat& format) {
  return StartRecord(TakeFormat{static_cast<std::int32_t>(format.samplesPerSec),
                                static_cast<std::int16_t>(format.channels),
                                SampleFormatOf(format).value_or(SampleFormat::S16)});
}

std::optional<BlockConverter> WaveInRecorder::PlanChannels(const TakeFormat& take,
                                                           const std::vector<std::int16_t>& pick) {
  // A negative count becomes 0 here; cast as it is, it would turn into a large unsigned one.
  const auto channels = static_cast<std::uint16_t>(std::max<std::int16_t>(take.channels, 0));
  std::vector<std::uint16_t> picked;
  for (std::uint16_t c = 0; c < channels; ++c)
    picked.push_back(c);
  // A mono take of the device's first channels alone would lose the other side of a stereo
  // source: the server's own mix of them is what it records, as it always did.
  if (pick.empty() && channels < 2) return BlockConverter(take.captured, channels, picked);
  const auto available =
      static_cast<std::uint16_t>(platform_.waveIn->ChannelNames(selectedDevice_).size());
  // The larger count opens the device: a stereo take from an 8-channel device opens 8 channels and
  // keeps indices 0 and 1, while a device that lists no channels is opened with the take's 2.
  if (pick.empty())
    return BlockConverter(take.captured, std::max(available, channels), std::move(picked));
  const std::string device = DeviceName(std::max(selectedDevice_, 0));
  if (pick.size() != channels) {
    pickRefusal_ = device + ": " + std::to_string(pick.size()) +
                   " channels are picked for a take of " + std::to_string(channels);
    return std::nullopt;
  }
  const auto beyond = std::find_if(pick.begin(), pick.end(),
                                   [&](std::int16_t c) { return c < 1 || c > available; });
  if (beyond != pick.end()) {
    pickRefusal_ = device + " has " + std::to_string(available) +
                   (available == 1 ? " channel" : " channels") + "; channel " +
                   std::to_string(*beyond) + " cannot be recorded";
    return std::nullopt;
  }
  // Picks count from 1, the converter from 0: a pick of 3 and 4 on an 8-channel device opens all 8
  // and keeps indices 2 and 3. The check above made both lists equally long.
  for (std::size_t c = 0; c < pick.size(); ++c)
    picked[c] = static_cast<std::uint16_t>(pick[c] - 1);
  return BlockConverter(take.captured, available, std::move(picked));
}

// A device that has no 24-bit samples in four bytes may have them in three.
platform::WaveInStatus WaveInRecorder::OpenDevice(const TakeFormat& take,
                                                  BlockConverter& converter) {
  TakeFormat device = take;
  device.channels = static_cast<std::int16_t>(converter.DeviceChannels());
  platform::WaveInStatus status =
      platform_.waveIn->Open(waveIn_, selectedDevice_, device.Capture(), msgWindow_);
  // If the second open fails too, its status is the one returned. The converter changes only after
  // a success, so it matches the bytes the device sends: a stereo frame then has 6 bytes instead
  // of 8.
  if (status == WaveIn::kBadFormat && take.captured == SampleFormat::S24In4) {
    device.captured = SampleFormat::S24In3;
    status = platform_.waveIn->Open(waveIn_, selectedDevice_, device.Capture(), msgWindow_);
    if (status == WaveIn::kOk) converter = converter.WithDeviceFormat(SampleFormat::S24In3);
  }
  return status;
}

bool WaveInRecorder::StartRecord(const TakeFormat& take, const std::vector<std::int16_t>& pick) {
  pickRefusal_.clear();
  // Planned before anything is created, so a refused pick has no window or handle to release.
  auto converter = PlanChannels(take, pick);
  if (!converter) {
    openStatus_ = WaveIn::kBadFormat;
    return false;
  }
  // The window has to exist before the open, which is given its handle for the device's messages.
  CreateMsgWindow();
  HookMsgWindow();
  framesLost_ = 0;
  openStatus_ = OpenDevice(take, *converter);
  // CreateWideRing reads this to choose between the float and the 16-bit block. The ring is built
  // after the open because the fallback to three-byte samples changes the frame size its buffers
  // are measured in.
  wide_ = take.IsWide();
  // The 16-bit take the device delivers as it is reaches its owner in the ring's own buffers.
  if (!wide_ && converter->PassesThrough()) {
    converter_.reset();
    CreateRing();
  } else {
    converter_ = std::move(converter);
    CreateWideRing(take, *converter_);
  }
  // No buffer is prepared yet, so a refused open needs no more undoing than the handle and the
  // window.
  if (openStatus_ != WaveIn::kOk) {
    waveIn_ = 0;
    ReleaseMsgWindow();
    return false;
  }
  // If preparing buffer 3 fails, buffers 2, 1 and 0 are unprepared before the device is closed.
  // openStatus_ is still kOk then, as it is when Start fails, so StartFailure returns an empty
  // text for both.
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(ring_.size()); ++i) {
    if (platform_.waveIn->Prepare(waveIn_, ring_[static_cast<std::size_t>(i)].header) !=
        WaveIn::kOk) {
      UnprepareDown(i - 1);
      return FailStart();
    }
  }
  if (platform_.waveIn->Start(waveIn_) != WaveIn::kOk) {
    UnprepareAll();
    return FailStart();
  }
  for (CaptureBuffer& buffer : ring_)
    platform_.waveIn->AddBuffer(waveIn_, buffer.header);
  return true;
}

std::string WaveInRecorder::StartFailure() const {
  if (!pickRefusal_.empty()) return pickRefusal_;
  if (openStatus_ == WaveIn::kOk) return "";
  // The system's choice is the first device.
  return DeviceName(std::max(selectedDevice_, 0)) + ": " + OpenFailure(openStatus_);
}

// Without a running recording this only lets go of the message window, if there is one, and still
// returns true.
bool WaveInRecorder::StopRecord() {
  if (waveIn_ != 0) {
    // As in the Windows waveIn calls, Reset gives back the buffers still queued, which has to
    // happen before they are unprepared, and Close comes last. The loss count is read while the
    // handle is open, so that FramesLost can answer later.
    platform_.waveIn->Stop(waveIn_);
    platform_.waveIn->Reset(waveIn_);
    UnprepareAll();
    framesLost_ = platform_.waveIn->FramesLost(waveIn_);
    platform_.waveIn->Close(waveIn_);
    // The ring and the converted blocks are left in place, so an owner that stops from inside its
    // data handler can still read the block it was given.
    waveIn_ = 0;
  }
  ReleaseMsgWindow();
  return true;
}

std::int32_t WaveInRecorder::BufferCount() const { return bufferCount_; }
// Count and size are read when StartRecord builds a ring, so a running recording keeps the buffers
// it has. A negative value is stored as it is and taken as 0 there.
void WaveInRecorder::SetBufferCount(std::int32_t count) { bufferCount_ = count; }
std::int32_t WaveInRecorder::BufferSize() const { return bufferSize_; }
void WaveInRecorder::SetBufferSize(std::int32_t bytes) { bufferSize_ = bytes; }

std::int32_t WaveInRecorder::DeviceCount() const { return platform_.waveIn->DeviceCount(); }

void WaveInRecorder::RefreshDevices() {
  // Read before the scan, because afterwards the old index may name another device. With no device
  // selected, or none that has an identity, the selection stays as it is.
  const std::string selected =
      selectedDevice_ == WaveIn::kMapper ? std::string() : DeviceIdentity(selectedDevice_);
  platform_.waveIn->RefreshDevices();
  if (selected.empty()) return;
  // With device 2 selected and device 0 unplugged, the match turns up at index 1 and the mixer
  // stays open.
  for (std::int32_t i = 0; i < DeviceCount(); ++i) {
    if (DeviceIdentity(i) == selected) {
      // The open mixer belongs to the device, not to its place in the list.
      selectedDevice_ = i;
      return;
    }
  }
  selectedDevice_ = WaveIn::kMapper;
  if (mixer_ != 0) platform_.mixer->Close(mixer_);
  mixer_ = 0;
}

std::string WaveInRecorder::DeviceIdentity(std::int32_t Index) const {
  platform::WaveInCaps caps;
  return platform_.waveIn->GetDevCaps(Index, caps) == WaveIn::kOk ? caps.identity : std::string();
}

std::string WaveInRecorder::DeviceName(std::int32_t Index) const {
  platform::WaveInCaps caps;
  if (platform_.waveIn->GetDevCaps(Index, caps) != WaveIn::kOk) return "";
  // Cuts the name at its first NUL; where there is none, find returns npos and kNameLength is the
  // limit.
  return caps.productName.substr(
      0, std::min(caps.productName.find('\0'), platform::WaveInCaps::kNameLength));
}

bool WaveInRecorder::SelectDevice(std::int32_t Index) {
  if (Index < 0 || Index > DeviceCount() - 1) return false;
  // The old selection goes before the new mixer is opened, so a failed open leaves no device
  // selected. An index out of range has returned by now and changed nothing.
  selectedDevice_ = WaveIn::kMapper;
  if (mixer_ != 0) {
    platform_.mixer->Close(mixer_);
    mixer_ = 0;
  }
  platform_.mixer->Open(mixer_, Index);
  if (mixer_ == 0) return false;
  selectedDevice_ = Index;
  return true;
}

std::int32_t WaveInRecorder::SelectedDevice() const { return selectedDevice_; }

std::vector<std::string> WaveInRecorder::ChannelNames() const {
  if (selectedDevice_ == WaveIn::kMapper) return {};
  return platform_.waveIn->ChannelNames(selectedDevice_);
}

std::int32_t WaveInRecorder::MixerLineCount() const {
  return selectedDevice_ == WaveIn::kMapper ? 0 : Lines().Count();
}

std::string WaveInRecorder::MixerLineName(std::int32_t Index) const {
  return selectedDevice_ == WaveIn::kMapper ? std::string() : Lines().Name(Index);
}

bool WaveInRecorder::SelectMixerLine(std::int32_t Index) {
  if (selectedDevice_ == WaveIn::kMapper) return false;
  return Lines().SetMuxItem(MixerLineCount() - Index - 1);
}

std::int32_t WaveInRecorder::SelectedMixerLine() const {
  // GetMuxItem also gives 0 when no item is set, which reads as the last line here.
  return MixerLineCount() - Lines().GetMuxItem() - 1;
}

std::int32_t WaveInRecorder::MixerLineType(std::int32_t Index) const {
  if (Index == -1) Index = SelectedMixerLine();
  return static_cast<std::int32_t>(Lines().Type(Index));
}

std::int32_t WaveInRecorder::MixerLineVolume() const {
  const MixerLines lines = Lines();
  const auto destination = lines.FindWaveInDest();
  if (!destination) return 0;
  // The louder channel: the one a balance set elsewhere leaves at the level the user set.
  const auto values = lines.GetLineVolume(destination->destination, SelectedMixerLine());
  return static_cast<std::int32_t>(std::max(values[0], values[1]));
}

void WaveInRecorder::SetMixerLineVolume(std::int32_t Volume) {
  const MixerLines lines = Lines();
  const auto destination = lines.FindWaveInDest();
  if (!destination) return;
  const std::int32_t line = SelectedMixerLine();
  // The present levels give the balance to keep: from 40000 and 20000, a Volume of 20000 leads to
  // 20000 and 10000.
  const auto now = lines.GetLineVolume(destination->destination, line);
  lines.SetLineVolume(destination->destination, line,
                      MixerLines::Balanced(now, static_cast<std::uint32_t>(Volume)));
}

std::uint64_t WaveInRecorder::FramesLost() const {
  return IsRecording() ? platform_.waveIn->FramesLost(waveIn_) : framesLost_;
}

std::vector<platform::FrameLoss> WaveInRecorder::Losses() const {
  if (!IsRecording()) return {};
  return platform_.waveIn->Losses(waveIn_);
}

void WaveInRecorder::CreateRing() {
  const auto count = static_cast<std::size_t>(std::max(bufferCount_, 0));
  const std::int32_t bytes = std::max(bufferSize_, 0);
  // The owner sees BufferSize / 2 elements (the last index rounded half to even); the storage
  // also covers an odd last byte, so the device never writes past it.
  const auto elements = static_cast<std::size_t>(RoundHalfEven(bytes / 2.0 - 1.0) + 1);
  // The default 10240 bytes give 5120 elements. With 7 bytes the last index is 2.5, rounded to 2,
  // so the owner sees 3 elements while 4 are stored.
  const auto storage = std::max(elements, static_cast<std::size_t>((bytes + 1) / 2));
  std::vector<CaptureBuffer> ring(count);
  for (std::size_t i = 0; i < count; ++i) {
    CaptureBuffer& buffer = ring[i];
    buffer.storage.assign(storage, 0);
    buffer.elements = elements;
    buffer.header.data = reinterpret_cast<std::byte*>(buffer.storage.data());
    buffer.header.bufferLength = static_cast<std::uint32_t>(bytes);
    // The index travels with the header and leads OnHookedMessage back to this buffer.
    buffer.header.user = i;
  }
  // Moving the vector leaves its elements where they are, so header.data stays valid. The headers
  // must not move while the device has them, and RingBufferAt compares their addresses.
  ring_ = std::move(ring);
  // Tells an OnHookedMessage whose owner has just started again that its buffer belonged to the
  // ring replaced here.
  ++ringGeneration_;
}

// The ring of a take the device's bytes are converted for: each buffer holds as many frames as
// a 16-bit take of the take's channels would have, in the device's format and channels.
void WaveInRecorder::CreateWideRing(const TakeFormat& take, const BlockConverter& converter) {
  const auto count = static_cast<std::size_t>(std::max(bufferCount_, 0));
  const auto takeChannels = static_cast<std::size_t>(std::max<std::int16_t>(take.channels, 1));
  // For a stereo take 10240 bytes make 2560 frames; a device opened with 8 channels of 4 bytes
  // then gets buffers of 81920 bytes. The minimum of one frame keeps a size of 0 from giving empty
  // buffers.
  const std::size_t frames = std::max<std::size_t>(
      1, static_cast<std::size_t>(std::max(bufferSize_, 0)) / (2 * takeChannels));
  const std::size_t bytes = frames * converter.DeviceFrameBytes();
  std::vector<CaptureBuffer> ring(count);
  for (std::size_t i = 0; i < count; ++i) {
    CaptureBuffer& buffer = ring[i];
    buffer.storage.assign((bytes + 1) / 2, 0);
    buffer.header.data = reinterpret_cast<std::byte*>(buffer.storage.data());
    buffer.header.bufferLength = static_cast<std::uint32_t>(bytes);
    buffer.header.user = i;
  }
  ring_ = std::move(ring);
  ++ringGeneration_;
  floatBlock_.assign(wide_ ? frames * takeChannels : 0, 0.0f);
  intBlock_.assign(wide_ ? 0 : frames * takeChannels, 0);
}

void WaveInRecorder::CreateMsgWindow() {
  msgWindow_ = platform_.windows->CreateWindow("STATIC", "WAVE_IN_WINDOW");
}

void WaveInRecorder::HookMsgWindow() {
  hook_.sc_Subclass(msgWindow_, 0, 1, nullptr, true);
  hook_.sc_WatchMsg(msgWindow_, static_cast<std::int32_t>(kMsgWimData), MessageHook::kWatchAfter);
  // A window that could not be hooked has been reported once already.
  if (hook_.AfterTable(msgWindow_) != nullptr)
    hook_.sc_WatchMsg(msgWindow_, static_cast<std::int32_t>(kMsgFailed), MessageHook::kWatchAfter);
}

void WaveInRecorder::UnhookMsgWindow() {
  // The handle is cleared below, so a second release, such as StopRecord after a failed start,
  // does nothing.
  if (msgWindow_ == 0) return;
  hook_.sc_UnSubclass(msgWindow_);
  msgWindow_ = 0;
}

void WaveInRecorder::ReleaseMsgWindow() { UnhookMsgWindow(); }

void WaveInRecorder::UnprepareDown(std::int32_t last) {
  for (std::int32_t i = last; i >= 0; --i)
    platform_.waveIn->Unprepare(waveIn_, ring_[static_cast<std::size_t>(i)].header);
}

void WaveInRecorder::UnprepareAll() {
  for (CaptureBuffer& buffer : ring_)
    platform_.waveIn->Unprepare(waveIn_, buffer.header);
}

bool WaveInRecorder::FailStart() {
  platform_.waveIn->Close(waveIn_);
  waveIn_ = 0;
  ReleaseMsgWindow();
  return false;
}

CaptureBuffer* WaveInRecorder::RingBufferAt(std::intptr_t address) {
  for (CaptureBuffer& buffer : ring_)
    if (reinterpret_cast<std::intptr_t>(&buffer.header) == address) return &buffer;
  return nullptr;
}

void WaveInRecorder::OnHookedMessage(bool /*before*/, bool& /*handled*/,
                                     platform::LResult& /*result*/,
                                     platform::WindowHandle /*window*/, std::uint32_t message,
                                     std::uintptr_t wParam, std::intptr_t lParam,
                                     std::int32_t& /*userValue*/) {
  if (message == kMsgFailed) {
    // Only the device of the running recording can end it.
    if (wParam == waveIn_ && waveIn_ != 0 && deviceFailed_) deviceFailed_();
    return;
  }
  if (message != kMsgWimData) return;
  // Only a header of this ring is ever handed to the device, so any other address is not one.
  if (RingBufferAt(lParam) == nullptr) return;
  // Copied because the owner may start again inside Hand, which frees the ring this address points
  // into, while header.user is still needed afterwards.
  const platform::WaveInHeader header = *reinterpret_cast<const platform::WaveInHeader*>(lParam);
  if (header.user >= ring_.size()) return;
  const std::uint64_t generation = ringGeneration_;
  auto bytesRecorded = static_cast<std::int32_t>(header.bytesRecorded);
  Hand(ring_[header.user], bytesRecorded);
  // An owner that stopped leaves a null handle, and the call fails harmlessly; one that also
  // started again has a new ring whose buffers are all queued already.
  if (generation == ringGeneration_)
    platform_.waveIn->AddBuffer(waveIn_, ring_[header.user].header);
}

// The owner sees the take's block: the buffer itself, or what the device's bytes become.
void WaveInRecorder::Hand(CaptureBuffer& buffer, std::int32_t& bytesRecorded) {
  // The owner gets the device's own buffer here, which is queued again once the handler returns,
  // so it must copy what it wants to keep. The converted blocks below are likewise overwritten by
  // the next buffer.
  if (!converter_) {
    if (gotData_) gotData_(buffer.Samples(), bytesRecorded);
    return;
  }
  if (wide_) {
    const std::size_t samples = converter_->ToFloat(buffer.Recorded(), floatBlock_);
    // The length is that of the converted block, not of the device's bytes: 2560 stereo frames are
    // 5120 samples, or 20480 bytes as float and 10240 as 16-bit.
    bytesRecorded = static_cast<std::int32_t>(samples * sizeof(float));
    if (gotFloatData_) gotFloatData_(std::span(floatBlock_).first(samples), bytesRecorded);
    return;
  }
  const std::size_t samples = converter_->ToInt16(buffer.Recorded(), intBlock_);
  bytesRecorded = static_cast<std::int32_t>(samples * sizeof(std::int16_t));
  if (gotData_) gotData_(std::span(intBlock_).first(samples), bytesRecorded);
}

} // namespace corbelle
