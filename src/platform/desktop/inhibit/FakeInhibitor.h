#pragma once

#include "platform/desktop/inhibit/Inhibitor.h"

#include <vector>

namespace corbelle::platform {

// Holds the request in a flag and keeps every call for a test to read.
class FakeInhibitor final : public Inhibitor {
public:
  bool Inhibit(const std::string& reason) override {
    calls_.push_back("Inhibit " + reason);
    held_ = true;
    return true;
  }
  void Release() override {
    if (held_) calls_.push_back("Release");
    held_ = false;
  }
  bool Held() const { return held_; }
  const std::vector<std::string>& Calls() const { return calls_; }

private:
  bool held_ = false;
  std::vector<std::string> calls_;
};

} // namespace corbelle::platform
