// A recorder of the PipeWire backend alone, for measuring its cost beside pw-record on the same
// server: it records SECONDS of 48 kHz 16-bit stereo from the default source (or a source, or
// with --monitor the monitor of an output) into FILE, then prints its frames, lost frames and
// the process's CPU time and context switches, and how often each of its threads woke.
//   pipewire_cpu SECONDS FILE [SOURCE | --monitor OUTPUT]
#include "platform/audio/wavein/PipeWireCaptureBackend.h"

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace corbelle;

class FileSink final : public platform::CaptureSink {
public:
  explicit FileSink(std::FILE* file) : file_(file) {}
  void Deliver(std::span<const std::byte> frames) override {
    std::fwrite(frames.data(), 1, frames.size(), file_);
    bytes_ += frames.size();
  }
  void Lost(std::uint64_t frames) override { lost_ += frames; }
  void Failed(const std::string& reason) override {
    std::fprintf(stderr, "failed: %s\n", reason.c_str());
  }
  std::uint64_t Bytes() const { return bytes_; }
  std::uint64_t LostFrames() const { return lost_; }

private:
  std::FILE* file_;
  std::atomic<std::uint64_t> bytes_{0};
  std::atomic<std::uint64_t> lost_{0};
};

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

// Each thread's name and voluntary context switches (its wake-ups), while they run.
void PrintWakeUps(double seconds) {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
        std::printf("thread %s: %.1f wake-ups a second\n", name.c_str(),
                    std::atof(line.c_str() + line.find(':') + 1) / seconds);
  }
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SECONDS FILE [SOURCE | --monitor OUTPUT]\n", argv[0]);
    return 2;
  }
  const double seconds = std::atof(argv[1]);
  std::FILE* file = std::fopen(argv[2], "wb");
  if (file == nullptr) return 2;
  auto source = std::make_shared<platform::ServerSource>();
  if (argc >= 5 && std::string(argv[3]) == "--monitor")
    source->Set({std::string(argv[4]) + ".monitor", argv[4]});
  else if (argc >= 4)
    source->Set({argv[3], ""});

  platform::PipeWireCaptureBackend backend(source);
  std::vector<platform::CaptureDevice> devices;
  std::string reason;
  if (!backend.Scan(devices, reason)) {
    std::fprintf(stderr, "%s\n", reason.c_str());
    return 1;
  }
  auto sink = std::make_shared<FileSink>(file);
  const platform::SampleSpec sampleSpec{SampleFormat::S16, 48000, 2};
  std::unique_ptr<platform::CaptureStream> stream;
  if (const auto status = backend.Open(devices.front(), sampleSpec, sink, stream); status != 0) {
    std::fprintf(stderr, "open failed: %u\n", status);
    return 1;
  }
  stream->Start();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  PrintWakeUps(seconds);
  stream->Stop();
  stream.reset();
  std::fclose(file);

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("frames %llu lost %llu cpu %.3f s (user %.3f, system %.3f) switches %ld+%ld\n",
              static_cast<unsigned long long>(sink->Bytes() / sampleSpec.FrameBytes()),
              static_cast<unsigned long long>(sink->LostFrames()),
              Seconds(usage.ru_utime) + Seconds(usage.ru_stime), Seconds(usage.ru_utime),
              Seconds(usage.ru_stime), usage.ru_nvcsw, usage.ru_nivcsw);
  return 0;
}
