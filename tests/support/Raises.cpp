/*
 * Runs a call and turns the way it ends, by an exception or a plain return, into a gtest result.
 */
#include "support/Raises.h"

#include "common/RaisedError.h"

#include <exception>

namespace corbelle::test {

::testing::AssertionResult Raises(const std::function<void()>& call, int number,
                                  const std::optional<std::string>& text) {
  try {
    call();
  } catch (const RaisedError& e) {
    // Without a text the number alone decides; with one, the description must equal it in full,
    // not just contain it.
    if (e.Number() == number && (!text || e.Description() == *text))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "raised " << e.Number() << " \"" << e.Description() << "\" instead";
  } catch (const std::exception& e) {
    return ::testing::AssertionFailure() << "threw another exception: " << e.what();
  }
  return ::testing::AssertionFailure() << "raised nothing";
}

} // namespace corbelle::test
