// corbelle-fx's command line from arbitrary bytes, the arguments split at NUL bytes. Whatever
// they are, the parser either refuses them with a message or hands out values inside the ranges
// --help states; those values then set up the effect chain, which takes them and runs a block
// without throwing, and name an output format.
#include "corbelle-fx/FxOptions.h"
#include "dsp/clsDSP.h"
#include "effectparameters/EffectParameterTable.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using corbelle::EffectParameter;
using corbelle::EffectParameterTable;
using corbelle::options::EffectOptions;
using corbelle::options::EffectParameterOptions;
using corbelle::options::OptionRange;

constexpr std::size_t kMaxArguments = 64;

void Require(bool condition) {
  if (!condition) std::abort();
}

void RequireIn(const OptionRange& range, double value) {
  Require(value >= range.min && value <= range.max);
}

// Every value the parser hands out is one its row holds, and only given effects are switched on.
void CheckRanges(const EffectOptions& e) {
  std::int32_t effects = 0;
  for (const auto& [at, value] : e.parameters.Values()) {
    const EffectParameter& row = EffectParameterTable::Rows()[at.first];
    Require(row.Holds(value));
    Require(at.second >= 0 && at.second < (row.PerBand() ? EffectParameterOptions::kBands : 1));
    effects |= row.effect;
  }
  Require((e.parameters.Effects() & effects) == effects);
  if (e.rate) RequireIn(EffectOptions::kRateHz, *e.rate);
  if (e.channels) Require(*e.channels == 1 || *e.channels == 2);
  const auto offered = EffectOptions::Mp3Bitrates();
  Require(e.format.kbps == 0 ||
          std::find(offered.begin(), offered.end(), e.format.kbps) != offered.end());
}

// The chain takes the values at both channel counts and a low and a high rate.
void RunChain(const EffectOptions& e) {
  for (const std::int32_t rate : {8000, 96000}) {
    for (const std::int16_t channels : {1, 2}) {
      corbelle::clsDSP chain;
      chain.Setsamplerate(rate);
      chain.SetChannels(channels);
      e.ApplyTo(chain);
      std::vector<std::int16_t> block(512);
      for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::int16_t>((i * 2654435761u) >> 16);
      chain.ProcessSamples(block);
      const auto setup = e.OutputSetup(rate, channels);
      Require(!e.Describe(setup).empty());
    }
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments(1);
  for (std::size_t i = 0; i < size && arguments.size() <= kMaxArguments; ++i) {
    if (data[i] == 0)
      arguments.emplace_back();
    else
      arguments.back() += static_cast<char>(data[i]);
  }
  std::vector<const char*> argv;
  for (const auto& argument : arguments)
    argv.push_back(argument.c_str());

  std::string error;
  const auto options = corbelle::fx::FxOptions::Parse(argv, error);
  if (!options) {
    Require(!error.empty());
    Require(!corbelle::fx::FxOptions::UsageMessage(error).empty());
    return 0;
  }
  if (options->help) return 0;
  CheckRanges(options->effects);
  RunChain(options->effects);
  return 0;
}
