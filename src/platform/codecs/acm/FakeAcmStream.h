#pragma once

#include "platform/codecs/acm/FakeAcm.h"

namespace corbelle::platform {

// The stream FakeAcm opens: logs each call, refuses where told, converts through a block copy.
class FakeAcmStream final : public AcmStream {
public:
  FakeAcmStream(std::shared_ptr<FakeAcm::State> state, std::unique_ptr<AcmStream> inner);
  ~FakeAcmStream() override;
  FakeAcmStream(const FakeAcmStream&) = delete;
  FakeAcmStream& operator=(const FakeAcmStream&) = delete;

  AcmStatus Size(std::uint64_t sourceBytes, std::uint64_t& destinationBytes) override;
  AcmStatus Prepare(AcmStreamHeader& header) override;
  AcmStatus Unprepare(AcmStreamHeader& header) override;
  AcmStatus Convert(AcmStreamHeader& header, unsigned flags) override;
  AcmStatus Close() override;

private:
  std::shared_ptr<FakeAcm::State> state_;
  std::unique_ptr<AcmStream> inner_;
  bool open_ = true;
};

} // namespace corbelle::platform
