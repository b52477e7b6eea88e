#include "platform/audio/wavein/AlsaCaptureStream.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace corbelle::platform {

namespace {

// How long the thread waits for data before it looks at its commands again.
constexpr int kWaitMs = 100;
constexpr unsigned kPeriodUs = 50000;
constexpr unsigned kBufferSeconds = 2;
// How long a call waits for the thread to leave a read (close: to end) before it gives up.
constexpr auto kGrace = std::chrono::seconds(2);

snd_pcm_format_t AlsaFormat(SampleFormat format) {
  constexpr std::array<snd_pcm_format_t, 5> kFormats{SND_PCM_FORMAT_S16_LE, SND_PCM_FORMAT_S24_3LE,
                                                     SND_PCM_FORMAT_S24_LE, SND_PCM_FORMAT_S32_LE,
                                                     SND_PCM_FORMAT_FLOAT_LE};
  return kFormats.at(static_cast<std::size_t>(format));
}

} // namespace

struct AlsaCaptureStream::State {
  WaveInStatus Configure(const SampleSpec& sampleSpec);
  void Run();
  void ReadSome(std::unique_lock<std::mutex>& lock);
  snd_pcm_sframes_t Read(snd_pcm_uframes_t frames);
  bool Recover(long error);
  std::uint64_t OverrunFrames();
  void DropIfIdle();

  std::shared_ptr<CaptureSink> sink;
  snd_pcm_t* pcm = nullptr;
  unsigned rate = 0;
  std::uint32_t frameBytes = 0;
  snd_pcm_uframes_t bufferFrames = 0;
  std::vector<std::byte> scratch; // the thread's own

  std::mutex mutex;
  std::condition_variable wake;  // the thread has something to do
  std::condition_variable idle;  // the thread left a read
  std::condition_variable ended; // the thread has closed the PCM
  bool running = false;
  bool reading = false; // the thread is in a read, outside the lock
  bool failed = false;
  bool quit = false;
  bool finished = false;
};

WaveInStatus AlsaCaptureStream::Open(const std::string& pcm, const SampleSpec& sampleSpec,
                                     std::shared_ptr<CaptureSink> sink,
                                     std::unique_ptr<CaptureStream>& stream) {
  auto state = std::make_shared<State>();
  state->sink = std::move(sink);
  const int err = snd_pcm_open(&state->pcm, pcm.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
  if (err < 0) return err == -EBUSY ? WaveIn::kAllocated : WaveIn::kBadDeviceId;
  const WaveInStatus status = state->Configure(sampleSpec);
  if (status != WaveIn::kOk) {
    snd_pcm_close(state->pcm);
    return status;
  }
  std::thread([state] { state->Run(); }).detach();
  stream.reset(new AlsaCaptureStream(state));
  return WaveIn::kOk;
}

WaveInStatus AlsaCaptureStream::State::Configure(const SampleSpec& sampleSpec) {
  rate = sampleSpec.rate;
  frameBytes = sampleSpec.FrameBytes();
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  if (snd_pcm_hw_params_any(pcm, hw) < 0 ||
      snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
      snd_pcm_hw_params_set_format(pcm, hw, AlsaFormat(sampleSpec.format)) < 0 ||
      snd_pcm_hw_params_set_channels(pcm, hw, sampleSpec.channels) < 0 ||
      snd_pcm_hw_params_set_rate(pcm, hw, rate, 0) < 0)
    return WaveIn::kBadFormat;
  // Two seconds of room in the device, so that a thread kept from reading for a while loses
  // nothing; a device that cannot hold that much gets the most it can.
  snd_pcm_uframes_t frames = static_cast<snd_pcm_uframes_t>(rate) * kBufferSeconds;
  if (snd_pcm_hw_params_set_buffer_size_min(pcm, hw, &frames) < 0)
    snd_pcm_hw_params_set_buffer_size_last(pcm, hw, &frames);
  else
    snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &frames);
  unsigned period = kPeriodUs;
  snd_pcm_hw_params_set_period_time_near(pcm, hw, &period, nullptr);
  if (snd_pcm_hw_params(pcm, hw) < 0) return WaveIn::kBadFormat;
  snd_pcm_hw_params_get_buffer_size(hw, &frames);
  bufferFrames = frames;
  // A read takes up to two periods at once.
  scratch.resize(std::size_t{frameBytes} * (rate * 2 * kPeriodUs / 1000000 + 1));
  return snd_pcm_prepare(pcm) < 0 ? WaveIn::kError : WaveIn::kOk;
}

AlsaCaptureStream::~AlsaCaptureStream() {
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  s.quit = true;
  s.running = false;
  s.wake.notify_all();
  s.ended.wait_for(lock, kGrace, [&] { return s.finished; });
}

WaveInStatus AlsaCaptureStream::Start() {
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  if (s.running) return WaveIn::kOk;
  // The PCM is the thread's while it reads; a read that does not end means the device is stuck.
  s.idle.wait_for(lock, kGrace, [&] { return !s.reading; });
  if (s.failed || s.reading) return WaveIn::kError;
  if (snd_pcm_state(s.pcm) != SND_PCM_STATE_PREPARED && snd_pcm_prepare(s.pcm) < 0)
    return WaveIn::kError;
  if (snd_pcm_start(s.pcm) < 0) return WaveIn::kError;
  s.running = true;
  s.wake.notify_all();
  return WaveIn::kOk;
}

void AlsaCaptureStream::Stop() {
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  s.running = false;
  s.DropIfIdle();
}

void AlsaCaptureStream::State::Run() {
  std::unique_lock lock(mutex);
  for (;;) {
    wake.wait(lock, [this] { return quit || (running && !failed); });
    if (quit) break;
    ReadSome(lock);
  }
  lock.unlock();
  snd_pcm_close(pcm);
  lock.lock();
  finished = true;
  ended.notify_all();
}

void AlsaCaptureStream::State::ReadSome(std::unique_lock<std::mutex>& lock) {
  const std::uint64_t wanted =
      std::min<std::uint64_t>(scratch.size() / frameBytes, sink->FramesWanted());
  if (wanted == 0) {
    // The owner has no room: the device keeps what comes until it has.
    wake.wait_for(lock, std::chrono::milliseconds(kWaitMs));
    return;
  }
  reading = true;
  lock.unlock();
  const snd_pcm_sframes_t read = Read(wanted);
  // The sink is called outside the lock: it may take its time, and stop must not wait for it.
  if (read > 0)
    sink->Deliver(std::span(scratch.data(), static_cast<std::size_t>(read) * frameBytes));
  else if (read < 0)
    sink->Failed(std::string("the capture device failed: ") + snd_strerror(static_cast<int>(read)));
  lock.lock();
  reading = false;
  idle.notify_all();
  if (read < 0) failed = true;
  DropIfIdle();
}

// Frames read into the scratch buffer, 0 when none were ready, negative when the device failed.
snd_pcm_sframes_t AlsaCaptureStream::State::Read(snd_pcm_uframes_t frames) {
  const int ready = snd_pcm_wait(pcm, kWaitMs);
  if (ready < 0) return Recover(ready) ? 0 : ready;
  if (ready == 0) return 0;
  const snd_pcm_sframes_t read = snd_pcm_readi(pcm, scratch.data(), frames);
  if (read == -EAGAIN) return 0;
  if (read < 0) return Recover(read) ? 0 : read;
  return read;
}

bool AlsaCaptureStream::State::Recover(long error) {
  if (error == -EPIPE) {
    // A sound server that went away shows first as an overrun that cannot be recovered; that
    // is a lost device, not lost frames.
    const std::uint64_t lost = OverrunFrames();
    if (snd_pcm_prepare(pcm) < 0 || snd_pcm_start(pcm) < 0) return false;
    sink->Lost(lost);
    return true;
  }
  if (error == -ESTRPIPE) {
    for (int tries = 0; tries < 20 && snd_pcm_resume(pcm) == -EAGAIN; ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(kWaitMs));
    return snd_pcm_prepare(pcm) >= 0 && snd_pcm_start(pcm) >= 0;
  }
  return error == -EINTR;
}

std::uint64_t AlsaCaptureStream::State::OverrunFrames() {
  // What the device held when it overran is discarded by the restart, and nothing is captured
  // from the overrun until now.
  snd_pcm_status_t* status = nullptr;
  snd_pcm_status_alloca(&status);
  std::uint64_t lost = bufferFrames;
  if (snd_pcm_status(pcm, status) == 0) {
    snd_htimestamp_t now{};
    snd_htimestamp_t overrun{};
    snd_pcm_status_get_htstamp(status, &now);
    snd_pcm_status_get_trigger_htstamp(status, &overrun);
    const double seconds = static_cast<double>(now.tv_sec - overrun.tv_sec) +
                           static_cast<double>(now.tv_nsec - overrun.tv_nsec) * 1e-9;
    lost = std::max<std::uint64_t>(snd_pcm_status_get_avail(status), bufferFrames);
    if (overrun.tv_sec != 0 && seconds > 0) lost += static_cast<std::uint64_t>(seconds * rate);
  }
  return lost;
}

// A stopped capture discards what the device still holds, once no read is using the PCM; a
// later start prepares it again.
void AlsaCaptureStream::State::DropIfIdle() {
  if (!running && !reading && !failed && !quit && pcm != nullptr) snd_pcm_drop(pcm);
}

} // namespace corbelle::platform
