#pragma once

#include <map>
#include <optional>
#include <utility>

namespace corbelle::platform {

// The calls a fake has been told to fail. Each fake names its calls in an enum of its own, so a
// test that names a call the fake does not have fails to compile instead of failing nothing.
// Result is what the failed call gives back (a status, an error code); fakes whose calls fail in
// one fixed way leave it empty.
struct NoResult {};

template <typename Call, typename Result = NoResult> class FailurePlan {
public:
  // The occurrence-th call from now on (1 = the next one) fails with result instead of doing its
  // work. A later plan for the same call replaces this one.
  void FailAt(Call call, int occurrence, Result result = Result{}) {
    failures_[call] = {calls_[call] + occurrence, std::move(result)};
  }

  // Counts a call the fake received; the result to give back when it is the one to fail.
  std::optional<Result> Called(Call call) {
    const int count = ++calls_[call];
    const auto it = failures_.find(call);
    if (it == failures_.end() || it->second.first != count) return std::nullopt;
    Result result = it->second.second;
    failures_.erase(it);
    return result;
  }

  int Count(Call call) const {
    const auto it = calls_.find(call);
    return it == calls_.end() ? 0 : it->second;
  }

private:
  std::map<Call, int> calls_;
  std::map<Call, std::pair<int, Result>> failures_;
};

} // namespace corbelle::platform
