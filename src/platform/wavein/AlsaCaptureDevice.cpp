#include "platform/wavein/AlsaCaptureDevice.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace corbelle::platform {

namespace {

// How long the thread waits for data before it looks at its commands again.
constexpr int kWaitMs = 50;
constexpr unsigned kPeriodUs = 50000;
constexpr unsigned kBufferSeconds = 2;
// How long a call waits for the thread to leave a read (close: to end) before it gives up.
constexpr auto kGrace = std::chrono::seconds(2);

} // namespace

struct AlsaCaptureDevice::State {
  State(WindowSystem& w, WindowHandle win, WaveInHandle s) : windows(w), window(win), self(s) {}

  void Run();
  void ReadSome(std::unique_lock<std::mutex>& lock);
  snd_pcm_sframes_t Read(snd_pcm_uframes_t frames);
  bool Recover(long error);
  std::uint64_t OverrunFrames();
  void Deliver(const std::byte* data, std::size_t bytes);
  void HandBack(WaveInHeader& header);
  void DropIfIdle();

  WindowSystem& windows;
  WindowHandle window;
  WaveInHandle self;
  snd_pcm_t* pcm = nullptr;
  unsigned rate = 0;
  std::uint32_t frameBytes = 0;
  snd_pcm_uframes_t bufferFrames = 0;
  std::vector<std::byte> scratch; // the thread's own

  std::mutex mutex;
  std::condition_variable wake;  // the thread has something to do
  std::condition_variable idle;  // the thread left a read
  std::condition_variable ended; // the thread has closed the PCM
  std::deque<WaveInHeader*> queue;
  bool running = false;
  bool reading = false; // the thread is in a read, outside the lock
  bool failed = false;
  bool quit = false;
  bool finished = false;
  std::atomic<std::uint64_t> framesLost{0};
};

AlsaCaptureDevice::AlsaCaptureDevice(WindowSystem& windows, WindowHandle window, WaveInHandle self)
    : state_(std::make_shared<State>(windows, window, self)) {}

AlsaCaptureDevice::~AlsaCaptureDevice() { EndThread(); }

WaveInStatus AlsaCaptureDevice::Open(const std::string& pcm, const WaveFormat& format) {
  if (format.formatTag != WaveFormat::kTagPcm || format.bitsPerSample != 16 ||
      format.channels == 0 || format.samplesPerSec == 0)
    return WaveIn::kBadFormat;
  State& s = *state_;
  const int err = snd_pcm_open(&s.pcm, pcm.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
  if (err < 0) {
    s.pcm = nullptr;
    return err == -EBUSY ? WaveIn::kAllocated : WaveIn::kBadDeviceId;
  }
  const WaveInStatus status = Configure(format);
  if (status != WaveIn::kOk) {
    snd_pcm_close(s.pcm);
    s.pcm = nullptr;
    return status;
  }
  std::thread([state = state_] { state->Run(); }).detach();
  return WaveIn::kOk;
}

WaveInStatus AlsaCaptureDevice::Configure(const WaveFormat& format) {
  State& s = *state_;
  s.rate = format.samplesPerSec;
  s.frameBytes = 2u * format.channels;
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  if (snd_pcm_hw_params_any(s.pcm, hw) < 0 ||
      snd_pcm_hw_params_set_access(s.pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
      snd_pcm_hw_params_set_format(s.pcm, hw, SND_PCM_FORMAT_S16_LE) < 0 ||
      snd_pcm_hw_params_set_channels(s.pcm, hw, format.channels) < 0 ||
      snd_pcm_hw_params_set_rate(s.pcm, hw, s.rate, 0) < 0)
    return WaveIn::kBadFormat;
  // Two seconds of room in the device, so that a GUI thread busy for a while loses nothing;
  // a device that cannot hold that much gets the most it can.
  snd_pcm_uframes_t frames = static_cast<snd_pcm_uframes_t>(s.rate) * kBufferSeconds;
  if (snd_pcm_hw_params_set_buffer_size_min(s.pcm, hw, &frames) < 0)
    snd_pcm_hw_params_set_buffer_size_last(s.pcm, hw, &frames);
  else
    snd_pcm_hw_params_set_buffer_size_near(s.pcm, hw, &frames);
  unsigned period = kPeriodUs;
  snd_pcm_hw_params_set_period_time_near(s.pcm, hw, &period, nullptr);
  if (snd_pcm_hw_params(s.pcm, hw) < 0) return WaveIn::kBadFormat;
  snd_pcm_hw_params_get_buffer_size(hw, &frames);
  s.bufferFrames = frames;
  return snd_pcm_prepare(s.pcm) < 0 ? WaveIn::kError : WaveIn::kOk;
}

WaveInStatus AlsaCaptureDevice::AddBuffer(WaveInHeader& header) {
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  header.bytesRecorded = 0;
  header.flags = (header.flags & ~WaveIn::kDone) | WaveIn::kInQueue;
  s.queue.push_back(&header);
  s.wake.notify_all();
  return WaveIn::kOk;
}

WaveInStatus AlsaCaptureDevice::Start() {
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

WaveInStatus AlsaCaptureDevice::Stop() { return Halt(false); }

WaveInStatus AlsaCaptureDevice::Reset() { return Halt(true); }

WaveInStatus AlsaCaptureDevice::Halt(bool everyBuffer) {
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  s.running = false;
  s.DropIfIdle();
  while (!s.queue.empty() && (everyBuffer || s.queue.front()->bytesRecorded > 0)) {
    WaveInHeader* header = s.queue.front();
    s.queue.pop_front();
    s.HandBack(*header);
    if (!everyBuffer) break;
  }
  return WaveIn::kOk;
}

WaveInStatus AlsaCaptureDevice::Close() {
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->queue.empty()) return WaveIn::kStillRecording;
  }
  EndThread();
  return WaveIn::kOk;
}

std::uint64_t AlsaCaptureDevice::FramesLost() const { return state_->framesLost.load(); }

void AlsaCaptureDevice::EndThread() {
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  if (s.pcm == nullptr || s.quit) return; // never opened, or already told to end
  s.quit = true;
  s.running = false;
  // Whatever is still queued is no longer the thread's to fill.
  s.queue.clear();
  s.wake.notify_all();
  s.ended.wait_for(lock, kGrace, [&] { return s.finished; });
}

void AlsaCaptureDevice::State::Run() {
  std::unique_lock lock(mutex);
  for (;;) {
    wake.wait(lock, [this] { return quit || (running && !failed && !queue.empty()); });
    if (quit) break;
    ReadSome(lock);
  }
  lock.unlock();
  snd_pcm_close(pcm);
  lock.lock();
  finished = true;
  ended.notify_all();
}

void AlsaCaptureDevice::State::ReadSome(std::unique_lock<std::mutex>& lock) {
  WaveInHeader& front = *queue.front();
  const snd_pcm_uframes_t frames = (front.bufferLength - front.bytesRecorded) / frameBytes;
  if (scratch.size() < frames * frameBytes) scratch.resize(frames * frameBytes);
  reading = true;
  lock.unlock();
  const snd_pcm_sframes_t read = Read(frames);
  lock.lock();
  reading = false;
  idle.notify_all();
  if (read < 0) {
    // The device is gone: nothing more is delivered; stop, reset and close still work. The
    // owner hears of it once, or it would wait for buffers that never come back.
    failed = true;
    windows.PostMessage(window, WaveIn::kMessageFailed, self, 0);
    return;
  }
  if (quit) return;
  // Frames read after a stop are not part of the recording.
  if (running) Deliver(scratch.data(), static_cast<std::size_t>(read) * frameBytes);
  DropIfIdle();
}

// Frames read into the scratch buffer, 0 when none were ready, negative when the device failed.
snd_pcm_sframes_t AlsaCaptureDevice::State::Read(snd_pcm_uframes_t frames) {
  if (frames == 0) return 0;
  const int ready = snd_pcm_wait(pcm, kWaitMs);
  if (ready < 0) return Recover(ready) ? 0 : ready;
  if (ready == 0) return 0;
  const snd_pcm_sframes_t read = snd_pcm_readi(pcm, scratch.data(), frames);
  if (read == -EAGAIN) return 0;
  if (read < 0) return Recover(read) ? 0 : read;
  return read;
}

bool AlsaCaptureDevice::State::Recover(long error) {
  if (error == -EPIPE) {
    // A sound server that went away shows first as an overrun that cannot be recovered; that
    // is a lost device, not lost frames.
    const std::uint64_t lost = OverrunFrames();
    if (snd_pcm_prepare(pcm) < 0 || snd_pcm_start(pcm) < 0) return false;
    framesLost += lost;
    return true;
  }
  if (error == -ESTRPIPE) {
    for (int tries = 0; tries < 20 && snd_pcm_resume(pcm) == -EAGAIN; ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(kWaitMs));
    return snd_pcm_prepare(pcm) >= 0 && snd_pcm_start(pcm) >= 0;
  }
  return error == -EINTR;
}

std::uint64_t AlsaCaptureDevice::State::OverrunFrames() {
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

// Spreads the frames over the queued buffers in order, handing back each one that is full.
void AlsaCaptureDevice::State::Deliver(const std::byte* data, std::size_t bytes) {
  while (bytes > 0 && !queue.empty()) {
    WaveInHeader& front = *queue.front();
    const std::size_t room = (front.bufferLength - front.bytesRecorded) / frameBytes * frameBytes;
    const std::size_t count = std::min(room, bytes);
    std::memcpy(front.data + front.bytesRecorded, data, count);
    front.bytesRecorded += static_cast<std::uint32_t>(count);
    data += count;
    bytes -= count;
    if (front.bytesRecorded + frameBytes > front.bufferLength) {
      queue.pop_front();
      HandBack(front);
    }
  }
}

void AlsaCaptureDevice::State::HandBack(WaveInHeader& header) {
  header.flags = (header.flags & ~WaveIn::kInQueue) | WaveIn::kDone;
  windows.PostMessage(window, WaveIn::kMessageData, self, reinterpret_cast<std::intptr_t>(&header));
}

// A stopped capture discards what the device still holds, once no read is using the PCM; a
// later start prepares it again.
void AlsaCaptureDevice::State::DropIfIdle() {
  if (!running && !reading && !failed && !quit && pcm != nullptr) snd_pcm_drop(pcm);
}

} // namespace corbelle::platform
