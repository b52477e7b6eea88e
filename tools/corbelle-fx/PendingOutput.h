#pragma once

#include <string>

namespace corbelle::fx {

// The output is written under a hidden temporary name beside the final one and renamed over it
// only when complete, so a failure never leaves a partial file and never spoils an existing one
// (the input may even be the output).
class PendingOutput {
public:
  explicit PendingOutput(std::string target) : target_(std::move(target)) {}
  ~PendingOutput();
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;

  // Reserves the temporary file; on failure error says why.
  bool Create(std::string& error);
  const std::string& TemporaryName() const { return temporary_; }

  // Moves the finished file into place.
  bool Commit(std::string& error);

private:
  std::string target_;
  std::string temporary_;
  bool committed_ = false;
};

} // namespace corbelle::fx
