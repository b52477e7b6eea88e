#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace corbelle::test {

// A sound server acknowledges a change before every client sees it (PipeWire applies a volume to
// its node a moment later; ALSA's plugin learns of the server's changes from events), so a test
// reads again until the condition holds or the time is up.
inline bool Eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

} // namespace corbelle::test
