#include "dsp/clsDSP.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using corbelle::clsDSP;

constexpr std::size_t kBlockSamples = 5120; // one default capture buffer

std::vector<std::int16_t> Noise() {
  std::mt19937 gen(42);
  std::uniform_int_distribution<int> dist(-8000, 8000);
  std::vector<std::int16_t> v(kBlockSamples);
  for (auto& s : v)
    s = static_cast<std::int16_t>(dist(gen));
  return v;
}

// The chain as a stereo 44100 Hz recording runs it, every band at a non-zero gain; before each
// block, before(chain, k) for the k-th block.
template <class Before> void RunBlocks(benchmark::State& state, Before before) {
  clsDSP chain;
  const float gains[] = {3, -2, 4, -3, 2, -4, 5};
  for (std::int32_t i = 0; i < 7; ++i)
    chain.SetEqualizerBandGainDB(i, gains[i]);
  chain.Setsamplerate(44100);
  chain.SetChannels(2);
  chain.SetEffectsUsed(static_cast<std::int32_t>(state.range(0)));
  const auto source = Noise();
  std::vector<std::int16_t> block(kBlockSamples);
  std::int64_t k = 0;
  for (auto _ : state) {
    before(chain, k++);
    std::copy(source.begin(), source.end(), block.begin());
    chain.ProcessSamples(block);
    benchmark::DoNotOptimize(block.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kBlockSamples));
}

void ProcessBlock(benchmark::State& state) {
  RunBlocks(state, [](clsDSP&, std::int64_t) {});
}

// Every block comes after a change: every slider of the settings window one step away and back
// in turn, so that each effect takes its way from the old value to the new one.
void ProcessBlockAfterAChange(benchmark::State& state) {
  RunBlocks(state, [](clsDSP& chain, std::int64_t k) {
    const bool up = k % 2 == 0;
    chain.SetAmplifyDB(up ? 4 : 3);
    chain.SetEchoLength(up ? 101 : 100);
    chain.SetEchoAmp(up ? 0.5f : 0.4f);
    chain.SetPhaseShiftWet(up ? 0.9f : 1.0f);
    chain.SetPhaseShiftFeedback(up ? 0.6f : 0.5f);
    chain.SetEqualizerBandGainDB(3, up ? -2.0f : -3.0f);
  });
}

// The whole chain, then each effect alone, then the phase shift and the bands in their shared loop.
void EffectCases(benchmark::internal::Benchmark* b) {
  b->ArgName("effects")
      ->Arg(clsDSP::EffectAmplify | clsDSP::EffectEcho | clsDSP::EffectPhaseShift |
            clsDSP::EffectEqualizer)
      ->Arg(clsDSP::EffectAmplify)
      ->Arg(clsDSP::EffectEcho)
      ->Arg(clsDSP::EffectPhaseShift)
      ->Arg(clsDSP::EffectEqualizer)
      ->Arg(clsDSP::EffectPhaseShift | clsDSP::EffectEqualizer)
      ->Unit(benchmark::kMicrosecond);
}

BENCHMARK(ProcessBlock)->Apply(EffectCases);
BENCHMARK(ProcessBlockAfterAChange)->Apply(EffectCases);

} // namespace
