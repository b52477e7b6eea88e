/*
 * Runs PCM through a conversion stream piece by piece and gathers the output in out_. Open
 * prepares one header over two fixed buffers; Convert and Flush both go through Run, which copies
 * a piece in, converts it and appends the result. A failure stays in failed_ until the next Open
 * and empties the results until then.
 */
#include "encoder/PcmResampler.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace corbelle {

PcmResampler::~PcmResampler() { Close(); }

bool PcmResampler::Open(platform::Acm& acm, const WaveFormat& from, const WaveFormat& to) {
  Close();
  failed_ = false;
  // At least 1, because Run divides by it.
  sampleBytes_ = std::max<std::uint32_t>(to.bitsPerSample / 8, 1);
  std::uint64_t destinationBytes = 0;
  // A second of capture a piece, as the WAV encoder's stream takes it.
  source_.assign(from.avgBytesPerSec, 0);
  // Evaluated left to right, so Size is asked only of a stream that opened. The header holds
  // lengths in 32 bits, hence the upper bound.
  if (acm.Open(from, to, stream_) != platform::kAcmOk ||
      stream_->Size(source_.size(), destinationBytes) != platform::kAcmOk ||
      destinationBytes > std::numeric_limits<std::uint32_t>::max()) {
    stream_.reset();
    return false;
  }
  destination_.assign(destinationBytes, 0);
  header_ = {};
  header_.source = source_.data();
  header_.sourceLength = static_cast<std::uint32_t>(source_.size());
  header_.destination = destination_.data();
  header_.destinationLength = static_cast<std::uint32_t>(destination_.size());
  if (stream_->Prepare(header_) == platform::kAcmOk) return true;
  stream_.reset();
  return false;
}

std::span<const std::uint8_t> PcmResampler::Convert(std::span<const std::uint8_t> block) {
  out_.clear();
  for (std::size_t taken = 0; taken < block.size() && !failed_;) {
    const std::size_t piece = std::min(block.size() - taken, source_.size());
    Run(block.subspan(taken, piece), platform::kAcmConvertBlockAlign);
    taken += piece;
  }
  return failed_ ? std::span<const std::uint8_t>() : out_;
}

std::span<const std::uint8_t> PcmResampler::Flush() {
  out_.clear();
  if (stream_ && !failed_) Run({}, platform::kAcmConvertEnd);
  return failed_ ? std::span<const std::uint8_t>() : out_;
}

// PCM has no blocks, so a stream takes all of a piece; one that keeps some back has failed.
std::span<const std::uint8_t> PcmResampler::Run(std::span<const std::uint8_t> piece,
                                                unsigned flags) {
  if (!piece.empty()) std::memcpy(source_.data(), piece.data(), piece.size());
  header_.sourceLength = static_cast<std::uint32_t>(piece.size());
  const auto status = stream_->Convert(header_, flags);
  if (status != platform::kAcmOk || header_.sourceLengthUsed != piece.size()) {
    failed_ = true;
    return {};
  }
  // Cut to whole samples: with 4-byte samples, 4099 bytes given out count as 4096.
  const std::size_t produced = std::min(header_.destinationLengthUsed, header_.destinationLength) /
                               sampleBytes_ * sampleBytes_;
  const std::size_t start = out_.size();
  out_.resize(start + produced);
  // An end with nothing left gives nothing, and out_ may then have no storage to copy into.
  if (produced > 0) std::memcpy(out_.data() + start, destination_.data(), produced);
  return out_;
}

void PcmResampler::Close() {
  if (!stream_) return;
  // Run leaves its last piece's length in the header; unpreparing needs the length the header was
  // prepared with.
  header_.sourceLength = static_cast<std::uint32_t>(source_.size());
  stream_->Unprepare(header_);
  stream_->Close();
  stream_.reset();
}

} // namespace corbelle
