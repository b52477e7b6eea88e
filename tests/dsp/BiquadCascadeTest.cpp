/*
 * Compares the interleaved filter cascade with the same filters run one after another, demanding
 * equal samples rather than close ones. Whole blocks go through Run; single samples go through
 * Push and Output, with Drain fetching what is still inside at the end. The filter memory lies in
 * states owned by the caller, which link one block to the next.
 */
#include "dsp/BiquadCascade.h"
#include "dsp/IIRFilter.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace corbelle {
namespace {

// The same count and seed give the same filters, so a failure can be repeated.
std::vector<IIRFilter> Bands(std::size_t count, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> gain(-15, 15), freq(40, 18000), bw(0.3f, 2.5f);
  std::vector<IIRFilter> bands(count);
  for (auto& b : bands)
    b.CreateBiquadIIR(IIRFilter::PeakingEQ, gain(gen), freq(gen), 44100, bw(gen));
  return bands;
}

using test::Noise;

// The interleaved cascade must give, sample for sample, what running the filters one after the
// other gives, for any number of filters and any block length, and leave the same memory behind
// for the next block.
TEST(BiquadCascade, MatchesTheFiltersRunOneAfterAnother) {
  // No filters at all is a valid cascade that must leave the block as it is.
  for (const std::size_t count : {0u, 1u, 2u, 3u, 4u, 5u, 7u, 9u, 10u}) {
    for (const std::size_t length : {0u, 1u, 2u, 5u, 14u, 5120u}) {
      auto sequential = Bands(count, static_cast<unsigned>(count));
      // The states outlive the cascade, which is built anew for every block. The second and third
      // blocks match only if Run leaves the final memory here.
      std::vector<BiquadState> states(count);
      for (unsigned block = 0; block < 3; ++block) {
        auto expected = Noise(length, block);
        auto got = expected;
        for (auto& f : sequential)
          f.ProcessSamples_16bit(expected);
        BiquadCascade cascade;
        for (std::size_t j = 0; j < count; ++j)
          ASSERT_TRUE(cascade.Add(sequential[j].Coefficients(), states[j]));
        cascade.Run(got);
        ASSERT_EQ(got, expected) << count << " filters, " << length << " samples, block " << block;
      }
    }
  }
  // Add accepts kMaxFilters filters and returns false for the next one. One state can serve them
  // all because this cascade never runs.
  BiquadCascade full;
  BiquadState state;
  for (std::size_t j = 0; j < BiquadCascade::kMaxFilters; ++j)
    full.Add(BiquadCoefficients{}, state);
  EXPECT_FALSE(full.Add(BiquadCoefficients{}, state));
}

TEST(BiquadCascade, StreamsWithALatencyThatDrainEmpties) {
  auto sequential = Bands(7, 1);
  auto expected = Noise(100, 2);
  const auto input = expected;
  std::vector<BiquadState> states(sequential.size());
  BiquadCascade cascade;
  for (std::size_t j = 0; j < sequential.size(); ++j)
    cascade.Add(sequential[j].Coefficients(), states[j]);
  for (auto& f : sequential)
    f.ProcessSamples_16bit(expected);

  EXPECT_EQ(cascade.Latency(), 7 * BiquadCascade::kSkew);
  std::vector<std::int16_t> got;
  // Push returns false while the first samples are still on their way through the filters. The 100
  // inputs therefore give 100 - Latency() outputs here.
  for (const auto s : input)
    if (cascade.Push(s)) got.push_back(cascade.Output());
  // Drain delivers exactly the outputs still missing, so the buffer must have the length of the
  // latency.
  std::vector<std::int16_t> rest(cascade.Latency());
  cascade.Drain(StridedBlock(rest));
  got.insert(got.end(), rest.begin(), rest.end());
  EXPECT_EQ(got, expected);
}

} // namespace
} // namespace corbelle
