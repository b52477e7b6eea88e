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

// The chain as a stereo 44100 Hz recording runs it, every band at a non-zero gain.
void ProcessBlock(benchmark::State& state) {
  clsDSP chain;
  chain.Setsamplerate(44100);
  chain.SetChannels(2);
  chain.SetEffectsUsed(static_cast<std::int32_t>(state.range(0)));
  const float gains[] = {3, -2, 4, -3, 2, -4, 5};
  for (std::int32_t i = 0; i < 7; ++i)
    chain.SetEqualizerBandGainDB(i, gains[i]);
  const auto source = Noise();
  std::vector<std::int16_t> block(kBlockSamples);
  for (auto _ : state) {
    std::copy(source.begin(), source.end(), block.begin());
    chain.ProcessSamples(block);
    benchmark::DoNotOptimize(block.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kBlockSamples));
}

BENCHMARK(ProcessBlock)
    ->ArgName("effects")
    ->Arg(clsDSP::EffectAmplify | clsDSP::EffectEcho | clsDSP::EffectPhaseShift |
          clsDSP::EffectEqualizer)
    ->Arg(clsDSP::EffectAmplify)
    ->Arg(clsDSP::EffectEcho)
    ->Arg(clsDSP::EffectPhaseShift)
    ->Arg(clsDSP::EffectEqualizer)
    ->Arg(clsDSP::EffectPhaseShift | clsDSP::EffectEqualizer)
    ->Unit(benchmark::kMicrosecond);

} // namespace
