#pragma once

#include "capture/BlockConverter.h"
#include "capture/CaptureBuffer.h"
#include "capture/HookOwner.h"
#include "capture/InputChoice.h"
#include "capture/MessageHook.h"
#include "capture/MixerLines.h"
#include "common/TakeFormat.h"
#include "common/WaveFormat.h"
#include "platform/audio/mixer/Mixer.h"
#include "platform/audio/wavein/WaveIn.h"
#include "platform/desktop/msgbox/MessageBox.h"
#include "platform/desktop/window/WindowSystem.h"
#include "platform/system/eventlog/EventLog.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace corbelle {

struct WaveInRecorderPlatform {
  std::shared_ptr<platform::WaveIn> waveIn;
  std::shared_ptr<platform::Mixer> mixer;
  std::shared_ptr<platform::WindowSystem> windows;
  std::shared_ptr<platform::EventLog> eventLog;
  std::shared_ptr<platform::MessageBox> messageBox;
};

// Captures from one wave-input device through a ring of buffers and hands every filled buffer
// to its owner on the GUI thread: a 16-bit take as 16-bit samples, a wider one as float at full
// scale +-1.0, either in the take's channels as the pick chose them from the device's.
class WaveInRecorder final : public InputChoice {
public:
  using GotDataHandler =
      std::function<void(std::span<std::int16_t> intBuffer, std::int32_t& lngLen)>;
  using GotFloatDataHandler = std::function<void(std::span<float> samples, std::int32_t& lngLen)>;

  explicit WaveInRecorder(WaveInRecorderPlatform platform);
  ~WaveInRecorder() override;
  WaveInRecorder(const WaveInRecorder&) = delete;
  WaveInRecorder& operator=(const WaveInRecorder&) = delete;

  void OnGotData(GotDataHandler handler);
  // The blocks of a wide take; lngLen is their bytes, 4 a sample.
  void OnGotFloatData(GotFloatDataHandler handler);
  // Runs when the open device stops delivering for good; the recording is still running and
  // its owner decides how it ends.
  void OnDeviceFailed(std::function<void()> handler);
  bool IsRecording() const;
  bool StopRecord();
  // Captures 16-bit PCM of the format's rate and channels.
  bool StartRecord(const WaveFormat& format);
  // Captures the take's format. pick: the device's channels (from 1) the take records, as many
  // as its channels; empty records the first ones (a mono take: the device's own mix). A device
  // with more channels than the take needs is opened at its own count, so that a sound server
  // delivers each channel as it is instead of mixing them down. A pick past the device's
  // channels is refused, with a StartFailure naming the device and its count.
  bool StartRecord(const TakeFormat& take, const std::vector<std::int16_t>& pick = {});
  // Why the last StartRecord failed, naming the device: "" when it did not, or when no device
  // call said why.
  std::string StartFailure() const;
  std::int32_t BufferCount() const;
  void SetBufferCount(std::int32_t count);
  std::int32_t BufferSize() const;
  void SetBufferSize(std::int32_t bytes);
  // Scans the devices again. Until the next scan every index names the device it named, and the
  // selected device keeps its selection wherever the new list puts it; a selected device that
  // went away is no longer selected.
  void RefreshDevices() override;
  std::int32_t DeviceCount() const override;
  std::string DeviceName(std::int32_t Index) const override;
  // What names the device across scans; "" past the list.
  std::string DeviceIdentity(std::int32_t Index) const override;
  bool SelectDevice(std::int32_t Index) override;
  std::vector<std::string> ChannelNames() const override;
  std::int32_t MixerLineCount() const override;
  // All 64 characters of the line's name: the name, then NULs.
  std::string MixerLineName(std::int32_t Index) const override;
  bool SelectMixerLine(std::int32_t Index) override;
  std::int32_t SelectedDevice() const override;
  std::int32_t SelectedMixerLine() const override;
  // Index -1 is the selected line.
  std::int32_t MixerLineType(std::int32_t Index) const;
  std::int32_t MixerLineVolume() const override;
  void SetMixerLineVolume(std::int32_t Volume) override;
  // Frames the device dropped in the running recording, or in the last one once it stopped.
  std::uint64_t FramesLost() const override;
  // The same frames at their places, counted in the frames captured since the start; none once
  // the recording stopped.
  std::vector<platform::FrameLoss> Losses() const;

private:
  static constexpr std::uint32_t kMsgWimData = platform::WaveIn::kMessageData;
  static constexpr std::uint32_t kMsgFailed = platform::WaveIn::kMessageFailed;

  // How the device is opened for the take and which of its channels are kept; a refusal with
  // its reason where the pick cannot be had.
  std::optional<BlockConverter> PlanChannels(const TakeFormat& take,
                                             const std::vector<std::int16_t>& pick);
  platform::WaveInStatus OpenDevice(const TakeFormat& take, BlockConverter& converter);
  void CreateRing();
  void CreateWideRing(const TakeFormat& take, const BlockConverter& converter);
  void Hand(CaptureBuffer& buffer, std::int32_t& bytesRecorded);
  void CreateMsgWindow();
  void HookMsgWindow();
  void UnhookMsgWindow();
  void ReleaseMsgWindow();
  void UnprepareDown(std::int32_t last);
  void UnprepareAll();
  bool FailStart();
  MixerLines Lines() const { return MixerLines(*platform_.mixer, mixer_); }
  CaptureBuffer* RingBufferAt(std::intptr_t address);
  void OnHookedMessage(bool before, bool& handled, platform::LResult& result,
                       platform::WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                       std::intptr_t lParam, std::int32_t& userValue);

  WaveInRecorderPlatform platform_;
  HookOwner hookOwner_;
  MessageHook hook_;
  GotDataHandler gotData_;
  GotFloatDataHandler gotFloatData_;
  std::function<void()> deviceFailed_;
  std::int32_t selectedDevice_ = platform::WaveIn::kMapper;
  std::int32_t bufferSize_ = 10240;
  std::int32_t bufferCount_ = 5;
  std::vector<CaptureBuffer> ring_;
  std::uint64_t ringGeneration_ = 0;
  platform::WindowHandle msgWindow_ = 0;
  platform::WaveInHandle waveIn_ = 0;
  platform::MixerHandle mixer_ = 0;
  std::uint64_t framesLost_ = 0;
  platform::WaveInStatus openStatus_ = platform::WaveIn::kOk; // of the last StartRecord
  std::string pickRefusal_;                                   // of the last StartRecord
  // Where the device's bytes are not the take's 16-bit block as they are: how they become it,
  // and the block the owner is handed.
  std::optional<BlockConverter> converter_;
  bool wide_ = false;
  std::vector<float> floatBlock_;
  std::vector<std::int16_t> intBlock_;
};

} // namespace corbelle
