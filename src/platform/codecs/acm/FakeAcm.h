#pragma once

#include "platform/codecs/acm/Acm.h"
#include "platform/system/FailurePlan.h"

#include <string>
#include <vector>

namespace corbelle::platform {

// A conversion manager for tests. It opens a stream for any pair of formats; the stream copies
// its source in blocks of a chosen size (like a codec whose blocks span several frames) and pads
// the last block at the end. A test can make the n-th call of one kind refuse (the open as no
// conversion possible, the others as failed), and reads a log.
class FakeAcm final : public Acm {
public:
  enum class Call { Open, Size, Prepare, Convert };

  struct State {
    std::vector<std::string> log;
    FailurePlan<Call> failures;
    std::uint32_t sourceBlock = 0; // 0 = the source frame
    int openStreams = 0;
    WaveFormat lastDestination;
    std::vector<AcmFormatChoice> conversions; // empty: the source itself, as PCM

    // Counts the call and tells whether it is the one to refuse.
    bool Refuses(Call call) { return failures.Called(call).has_value(); }
  };

  FakeAcm() : state_(std::make_shared<State>()) {}

  AcmStatus Open(const WaveFormat& source, const WaveFormat& destination,
                 std::unique_ptr<AcmStream>& stream) override;
  std::vector<AcmFormatChoice> Conversions(const WaveFormat& source) const override;

  // The occurrence-th call of that kind from now on (1 = the next) refuses.
  void FailAt(Call call, int occurrence = 1) { state_->failures.FailAt(call, occurrence); }
  void SetSourceBlock(std::uint32_t bytes) { state_->sourceBlock = bytes; }
  void SetConversions(std::vector<AcmFormatChoice> choices) {
    state_->conversions = std::move(choices);
  }

  const std::vector<std::string>& Log() const { return state_->log; }
  int OpenStreams() const { return state_->openStreams; }
  const WaveFormat& LastDestination() const { return state_->lastDestination; }

private:
  std::shared_ptr<State> state_;
};

} // namespace corbelle::platform
