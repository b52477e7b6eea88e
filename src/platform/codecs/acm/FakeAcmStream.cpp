/*
 * Wraps another stream and logs each call before checking for a planned refusal, so refused calls
 * show in the log too. The shared count of open streams rises on construction and falls once, at
 * the first successful Close or else at destruction.
 */
#include "platform/codecs/acm/FakeAcmStream.h"

namespace corbelle::platform {

FakeAcmStream::FakeAcmStream(std::shared_ptr<FakeAcm::State> state,
                             std::unique_ptr<AcmStream> inner)
    : state_(std::move(state)), inner_(std::move(inner)) {
  ++state_->openStreams;
}

FakeAcmStream::~FakeAcmStream() {
  if (open_) --state_->openStreams;
}

AcmStatus FakeAcmStream::Size(std::uint64_t sourceBytes, std::uint64_t& destinationBytes) {
  state_->log.push_back("size " + std::to_string(sourceBytes));
  if (state_->Refuses(FakeAcm::Call::Size)) return kAcmFailed;
  return inner_->Size(sourceBytes, destinationBytes);
}

AcmStatus FakeAcmStream::Prepare(AcmStreamHeader& header) {
  state_->log.push_back("prepare");
  if (state_->Refuses(FakeAcm::Call::Prepare)) return kAcmFailed;
  return inner_->Prepare(header);
}

AcmStatus FakeAcmStream::Unprepare(AcmStreamHeader& header) {
  state_->log.push_back("unprepare");
  return inner_->Unprepare(header);
}

AcmStatus FakeAcmStream::Convert(AcmStreamHeader& header, unsigned flags) {
  state_->log.push_back("convert " + std::to_string(header.sourceLength) + " " +
                        std::to_string(flags));
  if (state_->Refuses(FakeAcm::Call::Convert)) {
    // The header may still hold lengths from an earlier conversion; a refused one must report
    // nothing consumed or produced.
    header.sourceLengthUsed = 0;
    header.destinationLengthUsed = 0;
    return kAcmFailed;
  }
  return inner_->Convert(header, flags);
}

AcmStatus FakeAcmStream::Close() {
  state_->log.push_back("close");
  const AcmStatus result = inner_->Close();
  // A failed close leaves the stream counted as open, and open_ keeps a second Close from lowering
  // the count again.
  if (result == kAcmOk && open_) {
    open_ = false;
    --state_->openStreams;
  }
  return result;
}

} // namespace corbelle::platform
