// What the GUI thread spends on one captured buffer: the posted message, the hook's dispatch,
// the notification and the buffer's return to the device; and the dispatch of a message that
// no table selects.
#include "capture/MessageHook.h"
#include "capture/WaveInRecorder.h"
#include "platform/audio/mixer/FakeMixer.h"
#include "platform/audio/wavein/FakeWaveIn.h"
#include "platform/desktop/msgbox/FakeMessageBox.h"
#include "platform/desktop/window/WindowRegistry.h"
#include "platform/system/eventlog/FakeEventLog.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace corbelle;

void BM_BufferRoundTrip(benchmark::State& state) {
  auto windows = std::make_shared<platform::WindowRegistry>();
  auto waveIn = std::make_shared<platform::FakeWaveIn>(windows);
  WaveInRecorder recorder({waveIn, std::make_shared<platform::FakeMixer>(), windows,
                           std::make_shared<platform::FakeEventLog>(),
                           std::make_shared<platform::FakeMessageBox>()});
  std::int64_t sum = 0;
  recorder.OnGotData(
      [&](std::span<std::int16_t> samples, std::int32_t& length) { sum += samples[0] + length; });
  recorder.StartRecord(corbelle::WaveFormat::MakePcm(44100, 2, 16));
  const std::vector<std::int16_t> block(5120, 1);
  std::size_t round = 0;
  for (auto _ : state) {
    waveIn->Fill(1, block);
    windows->Pump();
    // The fake logs every call; keep the log from growing through millions of rounds.
    if (++round % 4096 == 0) waveIn->ClearLog();
  }
  benchmark::DoNotOptimize(sum);
  recorder.StopRecord();
}
BENCHMARK(BM_BufferRoundTrip);

// The same for a 24-bit take of channels 3 and 4 of a 4-channel device: the device's bytes
// turned into the take's float block on the way (the 16-bit take above is handed its buffer).
void BM_WideBufferRoundTrip(benchmark::State& state) {
  auto windows = std::make_shared<platform::WindowRegistry>();
  auto waveIn = std::make_shared<platform::FakeWaveIn>(windows);
  waveIn->SetChannels(4);
  waveIn->RefreshDevices();
  WaveInRecorder recorder({waveIn, std::make_shared<platform::FakeMixer>(), windows,
                           std::make_shared<platform::FakeEventLog>(),
                           std::make_shared<platform::FakeMessageBox>()});
  float sum = 0;
  recorder.OnGotFloatData(
      [&](std::span<float> samples, std::int32_t& length) { sum += samples[0] + length; });
  recorder.StartRecord(TakeFormat{44100, 2, SampleFormat::S24In4}, {3, 4});
  // A buffer of the same 2560 frames: four channels of four bytes.
  const std::vector<std::int32_t> block(2560 * 4, 256);
  std::size_t round = 0;
  for (auto _ : state) {
    waveIn->Fill(1, std::as_bytes(std::span(block)));
    windows->Pump();
    if (++round % 4096 == 0) waveIn->ClearLog();
  }
  benchmark::DoNotOptimize(sum);
  recorder.StopRecord();
}
BENCHMARK(BM_WideBufferRoundTrip);

void BM_DispatchOfAnUnwatchedMessage(benchmark::State& state) {
  auto windows = std::make_shared<platform::WindowRegistry>();
  HookOwner owner;
  owner.callbacks.push_back([](auto&&...) {});
  MessageHook hook("WaveInRecorder", owner,
                   {windows, std::make_shared<platform::FakeEventLog>(),
                    std::make_shared<platform::FakeMessageBox>()});
  const platform::WindowHandle window = windows->CreateWindow("STATIC", "WAVE_IN_WINDOW");
  hook.sc_Subclass(window, 0, 1, nullptr, true);
  // Full tables: the longest scans.
  for (std::int32_t m = 1; m <= MessageHook::kMsgEntries; ++m)
    hook.sc_WatchMsg(window, m, MessageHook::kWatchBefore | MessageHook::kWatchAfter);
  for (auto _ : state)
    benchmark::DoNotOptimize(windows->Deliver({window, 960, 0, 0}));
}
BENCHMARK(BM_DispatchOfAnUnwatchedMessage);

} // namespace

BENCHMARK_MAIN();
