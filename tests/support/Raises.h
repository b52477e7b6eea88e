#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace corbelle::test {

// Whether the call raises the recorder's error with this number and, when given, this text:
//   EXPECT_TRUE(test::Raises([&] { f.NumberOfSamples(6); }, 380, "Number of samples ..."));
// A call that raises nothing, raises another error or another exception is a failure that says
// what happened instead.
::testing::AssertionResult Raises(const std::function<void()>& call, int number,
                                  const std::optional<std::string>& text = std::nullopt);

} // namespace corbelle::test
