/*
 * Runs a table of texts through ParseSampleRate, which gives a rate for plain digits from 1 to
 * 96000, with blanks allowed around them but not between, and an empty optional otherwise.
 */
#include "common/SampleRate.h"

#include <gtest/gtest.h>

namespace corbelle {
namespace {

TEST(SampleRate, OnlyWholeNumbersFromOneTo96000) {
  const struct {
    const char* text;
    std::optional<std::int32_t> rate;
  } cases[] = {{"44100", 44100}, {" 8000 ", 8000}, {"1", 1},       {"96000", 96000},
               {"96001", {}},    {"0", {}},        {"-44100", {}}, {"", {}},
               {"   ", {}},      {"44k", {}},      {"4410 0", {}}, {"99999999999999", {}},
               {"1e4", {}},      {"+8000", {}}};
  for (const auto& c : cases)
    EXPECT_EQ(ParseSampleRate(c.text), c.rate) << c.text;
}

} // namespace
} // namespace corbelle
