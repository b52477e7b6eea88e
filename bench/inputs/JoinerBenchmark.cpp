/*
 * Times how long InputJoiner takes to join one block from each input, once with a single input and
 * once with two whose clocks run apart. Both cases run the same loop in Join and differ only in
 * the number of inputs: each round adds one stamped block per input, then takes the joined result.
 */
#include "inputs/InputJoiner.h"
#include "platform/codecs/resampler/SpeexResampler.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using corbelle::InputJoiner;
using corbelle::InputTime;

constexpr int kRate = 44100;
constexpr std::size_t kFrames = 1024;

InputTime At(double seconds) {
  return InputTime{} + std::chrono::duration_cast<corbelle::InputClock::duration>(
                           std::chrono::duration<double>(seconds));
}

// Blocks of 1024 stereo frames from `inputs` inputs, the second 80 ppm fast, joined one by one.
void Join(benchmark::State& state, std::size_t inputs) {
  std::vector<corbelle::InputShape> shapes;
  for (std::size_t i = 0; i < inputs; ++i) {
    shapes.push_back({"input", 2, 0.0});
  }
  InputJoiner joiner(shapes, {false, 0}, kRate, corbelle::platform::SpeexResampler::Make);
  std::vector<float> block(kFrames * 2, 0.25F);
  double frames = 0.0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < inputs; ++i) {
      // Later inputs get slightly earlier times for the same frame count, which is how a fast
      // clock shows: after 4410000 frames the first is stamped 100 s, the second about 99.992 s.
      joiner.Add(i, block, At(frames / (kRate * (i == 0 ? 1.0 : 1.00008))));
    }
    benchmark::DoNotOptimize(joiner.Join().data());
    frames += kFrames;
  }
  // Frames are counted once a round whatever the number of inputs, so the two rates compare
  // directly.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kFrames));
}

void OneInputPassedThrough(benchmark::State& state) { Join(state, 1); }
void TwoInputsWithDriftCorrected(benchmark::State& state) { Join(state, 2); }

} // namespace

BENCHMARK(OneInputPassedThrough);
BENCHMARK(TwoInputsWithDriftCorrected);
