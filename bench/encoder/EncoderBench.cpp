// One captured block (10240 bytes, 44100 Hz stereo) through the encoder into a file on disk.
#include "encoder/EncoderWAV.h"
#include "platform/codecs/acm/StreamRegistry.h"
#include "platform/system/file/PosixFileSystem.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// 10240 bytes are 5120 16-bit samples, or 2560 stereo frames: about 58 ms of sound at 44100 Hz.
constexpr std::int32_t kBlockBytes = 10240;
// Blocks per file before it is finished and started again, so the disk holds at most 40 MB.
constexpr int kBlocksPerFile = 4096;

// The integer division i / 2 gives both samples of a frame the same phase, so left and right are
// equal. A step of 0.0627 radians a frame is a tone of about 440 Hz at 44100 Hz.
std::vector<std::int16_t> CapturedBlock() {
  std::vector<std::int16_t> samples(kBlockBytes / 2);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>(std::lround(12000 * std::sin(0.0627 * (i / 2))));
  return samples;
}

std::string TempFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/corbelle-bench-XXXXXX";
  // mkdtemp overwrites the X's in place, so afterwards pattern holds the name of the folder it
  // created.
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

void BM_EncodeBlockToFile(benchmark::State& state) {
  const auto block = CapturedBlock();
  const std::string folder = TempFolder();
  const std::string path = folder + "/take.wav";
  corbelle::EncoderWAV encoder(std::make_shared<corbelle::platform::PosixFileSystem>(),
                               corbelle::platform::MakeSystemAcm());
  if (encoder.Encoder_EncoderInit(corbelle::WaveFormat::MakePcm(44100, 2, 16), path) !=
      corbelle::EncoderWAV::ENC_OK) {
    state.SkipWithError("cannot create the file");
    return;
  }
  int blocks = 0;
  for (auto _ : state) {
    std::int32_t used = 0;
    const auto result = encoder.Encoder_Encode(block.data(), kBlockBytes, used);
    benchmark::DoNotOptimize(result);
    if (++blocks == kBlocksPerFile) {
      // Starting the file again is kept off the clock, so the figure is the cost of encoding
      // blocks alone.
      state.PauseTiming();
      encoder.Encoder_EncoderInit(corbelle::WaveFormat::MakePcm(44100, 2, 16), path);
      blocks = 0;
      state.ResumeTiming();
    }
  }
  // Closed before the folder is removed, so the encoder is done with take.wav by then.
  encoder.Encoder_EncoderClose();
  // Each iteration counts as one block of 10240 bytes, which lets the library print a throughput
  // beside the time.
  state.SetBytesProcessed(state.iterations() * kBlockBytes);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_EncodeBlockToFile)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
