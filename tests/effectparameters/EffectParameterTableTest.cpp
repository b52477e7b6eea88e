// The table itself: each row reaches its own property of the chain, and its slider positions
// and its check agree with its range.
#include "effectparameters/EffectParameterTable.h"
#include "dsp/clsDSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace corbelle {
namespace {

// A value of the row's range that is not its default.
double NotTheDefault(const EffectParameter& row) {
  return row.Default() == row.max ? row.min : row.max;
}

TEST(EffectParameterTable, EachRowSetsItsOwnPropertyAndNoOther) {
  const clsDSP fresh;
  for (const EffectParameter& row : EffectParameterTable::Rows()) {
    SCOPED_TRACE(row.name);
    clsDSP chain;
    const std::int32_t band = row.PerBand() ? chain.EqualizerBands() - 1 : 0;
    row.set(chain, band, NotTheDefault(row));
    EXPECT_EQ(row.get(chain, band), static_cast<float>(NotTheDefault(row)));
    for (const EffectParameter& other : EffectParameterTable::Rows()) {
      for (std::int32_t b = 0; b < (other.PerBand() ? chain.EqualizerBands() : 1); ++b) {
        if (&other == &row && b == band) continue;
        EXPECT_EQ(other.get(chain, b), other.get(fresh, b)) << other.name << " " << b;
      }
    }
  }
}

TEST(EffectParameterTable, NamesAreKeysOnceEachAndEveryDefaultIsInItsRange) {
  std::set<std::string> keys;
  for (const EffectParameter& row : EffectParameterTable::Rows()) {
    EXPECT_TRUE(keys.insert(row.Key()).second) << row.name;
    EXPECT_EQ(&EffectParameterTable::Named(row.name), &row);
    EXPECT_TRUE(row.Holds(row.Default())) << row.name;
    EXPECT_NE(std::string(row.help).find("{}"), std::string::npos) << row.name;
  }
  EXPECT_THROW(EffectParameterTable::Named("EchoFactor"), std::out_of_range);
}

// Opening the window puts each slider back where the value it set puts it: every position, as
// the chain holds its value (a float), gives that position again.
TEST(EffectParameterTable, EveryPositionComesBackFromTheValueItGives) {
  for (const EffectParameter& row : EffectParameterTable::Rows()) {
    EXPECT_EQ(row.ValueAt(row.LowestPosition()), row.min) << row.name;
    EXPECT_EQ(row.ValueAt(row.HighestPosition()), row.max) << row.name;
    for (int p = row.LowestPosition(); p <= row.HighestPosition(); ++p) {
      const double held = static_cast<float>(row.ValueAt(p));
      EXPECT_EQ(row.PositionOf(held), p) << row.name;
      EXPECT_TRUE(row.Holds(held)) << row.name << " at " << p;
    }
  }
}

TEST(EffectParameterTable, HoldsOnlyTheRangeAndWholeNumbersWhereTheChainTakesThem) {
  const auto& amplifier = EffectParameterTable::Named("AmplifyDB");
  const auto& factor = EffectParameterTable::Named("EchoAmp");
  const struct {
    const EffectParameter& row;
    double value;
    bool held;
  } cases[] = {
      {amplifier, -12, true},
      {amplifier, 12, true},
      {amplifier, 13, false},
      {amplifier, 2.5, false},
      {factor, 0.1, true},
      {factor, 0.1f, true}, // the float the window sets, just above 0.1
      {factor, 0.9f, true}, // just below 0.9
      {factor, 0.09, false},
      {factor, 0.91, false},
      {factor, std::numeric_limits<double>::quiet_NaN(), false},
      {factor, 1e300, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.row.Holds(c.value), c.held) << c.row.name << " " << c.value;
}

} // namespace
} // namespace corbelle
