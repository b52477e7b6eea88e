#pragma once

#include "platform/audio/wavein/FakeCaptureBackend.h"
#include "platform/audio/wavein/StreamWaveIn.h"
#include "platform/audio/wavein/WaveIn.h"
#include "platform/system/FailurePlan.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace corbelle::platform {

// A scripted capture device: a test fills the queued buffers with chosen samples (each posted
// back through the window layer), makes any call fail and reads the log of calls. The protocol
// behind the calls is the program's own (StreamWaveIn over a fake backend); this class adds the
// log, the failures and the test's hands.
class FakeWaveIn final : public WaveIn {
public:
  enum class Call {
    RefreshDevices,
    DeviceCount,
    GetDevCaps,
    Open,
    Prepare,
    Unprepare,
    AddBuffer,
    Start,
    Stop,
    Reset,
    Close
  };

  explicit FakeWaveIn(std::shared_ptr<WindowSystem> windows,
                      std::vector<std::string> devices = {"Fake Input"});

  void RefreshDevices() override;
  std::int32_t DeviceCount() override;
  WaveInStatus GetDevCaps(std::int32_t device, WaveInCaps& caps) override;
  std::vector<std::string> ChannelNames(std::int32_t device) override;
  WaveInStatus Open(WaveInHandle& handle, std::int32_t device, const WaveFormat& format,
                    WindowHandle callbackWindow) override;
  WaveInStatus Prepare(WaveInHandle handle, WaveInHeader& header) override;
  WaveInStatus Unprepare(WaveInHandle handle, WaveInHeader& header) override;
  WaveInStatus AddBuffer(WaveInHandle handle, WaveInHeader& header) override;
  WaveInStatus Start(WaveInHandle handle) override;
  WaveInStatus Stop(WaveInHandle handle) override;
  WaveInStatus Reset(WaveInHandle handle) override;
  WaveInStatus Close(WaveInHandle handle) override;
  std::uint64_t FramesLost(WaveInHandle handle) const override;
  std::vector<FrameLoss> Losses(WaveInHandle handle) const override;

  // The occurrence-th call of that operation from now on returns status instead of doing its work.
  void FailAt(Call call, int occurrence, WaveInStatus status) {
    failures_.FailAt(call, occurrence, status);
  }
  // Fills the first count queued buffers with samples (cut to each buffer's length) and posts
  // them back; returns how many were filled.
  int Fill(int count, std::span<const std::int16_t> samples) {
    return Fill(count, std::as_bytes(samples));
  }
  // The same with bytes of any sample format the device was opened at.
  int Fill(int count, std::span<const std::byte> bytes);
  // Puts samples into the front buffer without handing it back, as a device midway through it.
  void FillPartly(std::span<const std::int16_t> samples) { FillPartly(std::as_bytes(samples)); }
  void FillPartly(std::span<const std::byte> bytes);
  // The channels the devices of the next scans have (two until told).
  void SetChannels(std::uint16_t channels) { backend_->SetChannels(channels); }
  // The device has dropped this many frames since Open, the new ones just now.
  void SetFramesLost(std::uint64_t frames);
  // What the next scans find (a device's name is its identity); the list in use stays until
  // RefreshDevices.
  void SetNextScan(std::vector<std::string> devices) { nextScan_ = std::move(devices); }
  int Scans() const { return scans_; }
  // The device goes away: the failure is posted and nothing is filled any more, while stop,
  // reset and close still work.
  void FailForGood();

  std::size_t Queued() const;
  // The buffer the device fills next; nullptr when none is queued.
  WaveInHeader* Front();
  bool IsOpen() const { return open_ != 0; }
  // What the last Open call was given, whether it succeeded or not.
  const WaveFormat& OpenedFormat() const { return format_; }
  std::int32_t OpenedDevice() const { return device_; }
  WindowHandle CallbackWindow() const { return window_; }
  const std::vector<std::string>& Log() const { return log_; }
  void ClearLog() { log_.clear(); }

private:
  // Logs the call; the status to return when it was scripted to fail.
  std::optional<WaveInStatus> Called(Call call, const std::string& detail);
  std::shared_ptr<CaptureQueue> Queue() const { return inner_.QueueOf(open_); }
  static std::string Index(const WaveInHeader& header) { return std::to_string(header.user); }

  std::shared_ptr<FakeCaptureBackend> backend_;
  StreamWaveIn inner_;
  std::optional<std::vector<std::string>> nextScan_;
  int scans_ = 0;
  std::vector<std::string> log_;
  FailurePlan<Call, WaveInStatus> failures_;
  WaveInHandle open_ = 0;
  WaveFormat format_;
  std::int32_t device_ = 0;
  WindowHandle window_ = 0;
};

} // namespace corbelle::platform
