#pragma once

#include "common/WaveFormat.h"
#include "platform/codecs/acm/Acm.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace corbelle {

// 16-bit PCM from one rate into another through a conversion stream, for file types whose codec
// takes fewer rates than the capture offers (Opus: 48000 Hz).
class PcmResampler {
public:
  PcmResampler() = default;
  ~PcmResampler();
  PcmResampler(const PcmResampler&) = delete;
  PcmResampler& operator=(const PcmResampler&) = delete;

  // False when the conversion manager has no such stream.
  bool Open(platform::Acm& acm, const WaveFormat& from, const WaveFormat& to);
  // Converts whole frames of the block; the samples come out at the new rate, empty on a failure
  // of the stream (Failed then says so). Valid until the next call.
  std::span<const std::int16_t> Convert(std::span<const std::uint8_t> block);
  // What the stream still holds, at the end of the take.
  std::span<const std::int16_t> Flush();
  bool Failed() const { return failed_; }
  void Close();

private:
  std::span<const std::int16_t> Run(std::span<const std::uint8_t> piece, unsigned flags);

  std::unique_ptr<platform::AcmStream> stream_;
  platform::AcmStreamHeader header_;
  std::vector<std::uint8_t> source_;
  std::vector<std::uint8_t> destination_;
  std::vector<std::int16_t> out_;
  bool failed_ = false;
};

} // namespace corbelle
