#pragma once

#include "platform/system/settings/Settings.h"

#include <map>

namespace corbelle::platform {

// Keeps the values in memory; a test reads what was written and when it was synced.
class FakeSettings final : public Settings {
public:
  std::optional<std::string> Value(const std::string& key) const override {
    const auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
  }
  void SetValue(const std::string& key, const std::string& value) override { values_[key] = value; }
  void Clear() override { values_.clear(); }
  bool Sync() override {
    synced_ = values_;
    ++syncs_;
    return true;
  }
  std::string ReadProblem() const override { return readProblem_; }
  std::string KeptAs() const override { return keptAs_; }

  void SetReadProblem(std::string problem) { readProblem_ = std::move(problem); }
  // A damaged file moved aside, its readable values those set.
  void SetKeptAs(std::string keptAs) { keptAs_ = std::move(keptAs); }
  // The values as the last Sync wrote them.
  const std::map<std::string, std::string>& Synced() const { return synced_; }
  int Syncs() const { return syncs_; }

private:
  std::map<std::string, std::string> values_;
  std::map<std::string, std::string> synced_;
  std::string readProblem_;
  std::string keptAs_;
  int syncs_ = 0;
};

} // namespace corbelle::platform
