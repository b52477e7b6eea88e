#include "dsp/clsDSP.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using corbelle::clsDSP;

constexpr std::size_t kBlockSamples = 5120; // one default capture buffer

// Noise at about a quarter of full scale, as 16-bit samples or as the float samples of a wide take.
template <class Sample> std::vector<Sample> Noise() {
  std::mt19937 gen(42);
  std::uniform_int_distribution<int> dist(-8000, 8000);
  std::vector<Sample> v(kBlockSamples);
  for (auto& s : v) {
    const int n = dist(gen);
    if constexpr (std::is_same_v<Sample, float>)
      s = static_cast<float>(n) / 32768;
    else
      s = static_cast<Sample>(n);
  }
  return v;
}

// The chain as a 44100 Hz recording runs it, every band at a non-zero gain, at the channel count of
// the second argument; before each block, before(chain, k) for the k-th block.
template <class Sample, class Before> void RunBlocks(benchmark::State& state, Before before) {
  clsDSP chain;
  const float gains[] = {3, -2, 4, -3, 2, -4, 5};
  for (std::int32_t i = 0; i < 7; ++i)
    chain.SetEqualizerBandGainDB(i, gains[i]);
  chain.Setsamplerate(44100);
  chain.SetChannels(static_cast<std::int16_t>(state.range(1)));
  chain.SetEffectsUsed(static_cast<std::int32_t>(state.range(0)));
  const auto source = Noise<Sample>();
  std::vector<Sample> block(kBlockSamples);
  std::int64_t k = 0;
  for (auto _ : state) {
    before(chain, k++);
    std::copy(source.begin(), source.end(), block.begin());
    chain.ProcessSamples(std::span<Sample>(block));
    benchmark::DoNotOptimize(block.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kBlockSamples));
  // The figure the chain's targets are set in: the cost of one sample, whatever the channels.
  state.counters["per_sample"] = benchmark::Counter(static_cast<double>(kBlockSamples),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

template <class Sample> void ProcessBlock(benchmark::State& state) {
  RunBlocks<Sample>(state, [](clsDSP&, std::int64_t) {});
}

// Every block comes after a change: every slider of the settings window one step away and back
// in turn, so that each effect takes its way from the old value to the new one.
template <class Sample> void ProcessBlockAfterAChange(benchmark::State& state) {
  RunBlocks<Sample>(state, [](clsDSP& chain, std::int64_t k) {
    const bool up = k % 2 == 0;
    chain.SetAmplifyDB(up ? 4 : 3);
    chain.SetEchoLength(up ? 101 : 100);
    chain.SetEchoAmp(up ? 0.5f : 0.4f);
    chain.SetPhaseShiftWet(up ? 0.9f : 1.0f);
    chain.SetPhaseShiftFeedback(up ? 0.6f : 0.5f);
    chain.SetEqualizerBandGainDB(3, up ? -2.0f : -3.0f);
  });
}

constexpr std::int64_t kAll =
    clsDSP::EffectAmplify | clsDSP::EffectEcho | clsDSP::EffectPhaseShift | clsDSP::EffectEqualizer;

// The whole chain, then each effect alone, then the phase shift and the bands in their shared
// loop, each in stereo, mono and eight channels.
void EffectCases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"effects", "channels"})
      ->ArgsProduct({{kAll, clsDSP::EffectAmplify, clsDSP::EffectEcho, clsDSP::EffectPhaseShift,
                      clsDSP::EffectEqualizer, clsDSP::EffectPhaseShift | clsDSP::EffectEqualizer},
                     {2, 1, 8}})
      ->Unit(benchmark::kMicrosecond);
}

// A 16-bit take's blocks, and a wide take's float blocks.
BENCHMARK(ProcessBlock<std::int16_t>)->Name("ProcessBlock")->Apply(EffectCases);
BENCHMARK(ProcessBlock<float>)->Name("ProcessFloatBlock")->Apply(EffectCases);
BENCHMARK(ProcessBlockAfterAChange<std::int16_t>)
    ->Name("ProcessBlockAfterAChange")
    ->Apply(EffectCases);
BENCHMARK(ProcessBlockAfterAChange<float>)
    ->Name("ProcessFloatBlockAfterAChange")
    ->Apply(EffectCases);

} // namespace
