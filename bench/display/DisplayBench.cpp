// One display tick as the 25 ms timer runs it, and the 1024-point transform beside FFTW's.
#include "display/LiveDisplay.h"
#include "display/clsFourier.h"
#include "platform/desktop/canvas/QImageCanvas.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

using corbelle::Rgb;
using corbelle::platform::QImageCanvas;

constexpr int kPoints = 1024;

// A capture block of 5120 interleaved samples: a tone on the left, noise on the right.
std::vector<std::int16_t> Block() {
  std::vector<std::int16_t> block(5120);
  std::mt19937 random(7);
  std::uniform_int_distribution<int> noise(-12000, 12000);
  for (std::size_t i = 0; i < block.size(); i += 2) {
    block[i] =
        static_cast<std::int16_t>(std::lround(20000 * std::sin(0.05 * static_cast<double>(i))));
    block[i + 1] = static_cast<std::int16_t>(noise(random));
  }
  return block;
}

QImageCanvas Box(int width, int height, corbelle::Color back) {
  QImageCanvas box(width - 4, height - 4, back);
  box.SetOuterSize(width, height);
  return box;
}

void BM_DisplayTick(benchmark::State& state) {
  QImageCanvas freq = Box(103, 22, 0);
  QImageCanvas ampl = Box(103, 22, 0);
  QImageCanvas vuL = Box(246, 13, Rgb(240, 240, 240));
  QImageCanvas vuR = Box(246, 13, Rgb(240, 240, 240));
  corbelle::LiveDisplay display(freq, ampl, vuL, vuR);
  // The block as the controller hands it to the display: full scale 1.0, and each channel's peak.
  const auto block = Block();
  std::vector<float> samples(block.size());
  std::vector<float> peaks(2, 0.0f);
  for (std::size_t i = 0; i < block.size(); ++i) {
    samples[i] = static_cast<float>(block[i]) / 32768.0f;
    peaks[i % 2] = std::max(peaks[i % 2], std::abs(samples[i]));
  }
  std::int32_t ms = 0;
  std::uint64_t bytes = 46;
  for (auto _ : state) {
    auto texts = display.Tick({samples, peaks}, ms += 25, true, bytes += 4410);
    benchmark::DoNotOptimize(texts);
  }
}
BENCHMARK(BM_DisplayTick)->Unit(benchmark::kMicrosecond);

// Inputs written, transform run by the first read.
void BM_Transform1024_clsFourier(benchmark::State& state) {
  const auto block = Block();
  corbelle::clsFourier fourier;
  fourier.NumberOfSamples(kPoints);
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i)
      fourier.RealIn(i + 1, block[static_cast<std::size_t>(i)]);
    benchmark::DoNotOptimize(fourier.RealOut(1));
  }
}
BENCHMARK(BM_Transform1024_clsFourier)->Unit(benchmark::kMicrosecond);

// The same work for FFTW: inputs copied into its array, one complex transform of a planned size.
void BM_Transform1024_FFTW(benchmark::State& state) {
  const auto block = Block();
  auto* in = fftw_alloc_complex(kPoints);
  auto* out = fftw_alloc_complex(kPoints);
  fftw_plan plan = fftw_plan_dft_1d(kPoints, in, out, FFTW_BACKWARD, FFTW_MEASURE);
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      in[i][0] = block[static_cast<std::size_t>(i)] / 2.0;
      in[i][1] = 0.0;
    }
    fftw_execute(plan);
    benchmark::DoNotOptimize(out[0][0]);
  }
  fftw_destroy_plan(plan);
  fftw_free(in);
  fftw_free(out);
}
BENCHMARK(BM_Transform1024_FFTW)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
