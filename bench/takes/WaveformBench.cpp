// The waveform of one take computed as the takes window computes it (the take read through
// libsndfile on the waveform's own thread, in the window's number of columns): the seconds until
// it is ready and the process's peak resident memory. A process per take, so the peak is that
// take's.
//   waveform_bench FILE   prints "SECONDS PEAK_KIB"
#include "platform/codecs/decoder/SndfileDecoder.h"
#include "takes/WaveformPeaks.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  auto decoder = std::make_shared<corbelle::platform::SndfileDecoder>();
  std::string reason;
  corbelle::Take take;
  if (const auto reader = decoder->Open(argv[1], reason)) {
    take.parts = {argv[1]};
    take.rate = reader->Info().rate;
    take.channels = reader->Info().channels;
    take.frames = reader->Info().frames;
  } else {
    std::fprintf(stderr, "%s: %s\n", argv[1], reason.c_str());
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  corbelle::WaveformPeaks peaks(decoder, take, corbelle::WaveformPeaks::kWindowColumns);
  // The window looks at it on its timer; a shorter step here only sharpens the figure.
  while (!peaks.Ready())
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (!peaks.Failure().empty()) {
    std::fprintf(stderr, "%s: %s\n", argv[1], peaks.Failure().c_str());
    return 1;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%.3f %ld\n", took.count(), usage.ru_maxrss);
  return 0;
}
