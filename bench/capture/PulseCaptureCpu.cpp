// Records a sound server's source for a while through the PulseAudio capture backend, as the
// wave input would, and prints what that cost the process: CPU seconds, wake-ups (voluntary
// context switches), the frames it got and the time to the first of them.
//   pulse_capture_cpu SOURCE SECONDS      (SOURCE "" for the server's default source)
#include "platform/audio/wavein/PulseCaptureBackend.h"

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

using namespace corbelle::platform;
using Clock = std::chrono::steady_clock;

// Takes what the stream delivers as a queue would, without keeping it.
class CountingSink final : public CaptureSink {
public:
  void Deliver(std::span<const std::byte> frames) override {
    if (bytes_.fetch_add(frames.size()) == 0) first_.store(Clock::now().time_since_epoch().count());
  }
  void Lost(std::uint64_t frames) override { lost_ += frames; }
  void Failed(const std::string& reason) override {
    std::fprintf(stderr, "the stream failed: %s\n", reason.c_str());
  }

  std::uint64_t Bytes() const { return bytes_; }
  std::uint64_t Lost() const { return lost_; }
  Clock::time_point First() const { return Clock::time_point(Clock::duration(first_.load())); }

private:
  std::atomic<std::uint64_t> bytes_{0};
  std::atomic<std::uint64_t> lost_{0};
  std::atomic<Clock::rep> first_{0};
};

double Seconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SOURCE SECONDS\n", argv[0]);
    return 2;
  }
  auto source = std::make_shared<ServerSource>();
  source->Set({argv[1], ""});
  PulseCaptureBackend backend(source);
  std::vector<CaptureDevice> devices;
  std::string reason;
  if (!backend.Scan(devices, reason)) {
    std::fprintf(stderr, "%s\n", reason.c_str());
    return 1;
  }
  auto sink = std::make_shared<CountingSink>();
  std::unique_ptr<CaptureStream> stream;
  const SampleSpec sampleSpec{corbelle::SampleFormat::S16, 44100, 2};
  if (backend.Open(devices.front(), sampleSpec, sink, stream) != WaveIn::kOk ||
      stream->Start() != WaveIn::kOk) {
    std::fprintf(stderr, "the stream does not open\n");
    return 1;
  }
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(std::stod(argv[2])));
  stream->Stop();
  stream.reset();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("cpu %.3f s (user %.3f, system %.3f), wake-ups %ld, frames %llu, lost %llu, "
              "first block after %.0f ms\n",
              Seconds(usage.ru_utime) + Seconds(usage.ru_stime), Seconds(usage.ru_utime),
              Seconds(usage.ru_stime), usage.ru_nvcsw,
              static_cast<unsigned long long>(sink->Bytes() / sampleSpec.FrameBytes()),
              static_cast<unsigned long long>(sink->Lost()),
              std::chrono::duration<double, std::milli>(sink->First() - start).count());
  return 0;
}
