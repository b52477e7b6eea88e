#pragma once

#include "common/WaveFormat.h"
#include "platform/codecs/acm/Acm.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace corbelle {

// PCM from one rate into another through a conversion stream, for file types whose codec takes
// fewer rates than the capture offers (Opus: 48000 Hz): 16-bit samples, or a wide take's 32-bit
// float samples, which come out as float, nothing clipped.
class PcmResampler {
public:
  PcmResampler() = default;
  ~PcmResampler();
  PcmResampler(const PcmResampler&) = delete;
  PcmResampler& operator=(const PcmResampler&) = delete;

  // False when the conversion manager has no such stream.
  bool Open(platform::Acm& acm, const WaveFormat& from, const WaveFormat& to);
  // Converts whole frames of the block; the samples' bytes come out at the new rate, empty on a
  // failure of the stream (Failed then says so). Valid until the next call.
  std::span<const std::uint8_t> Convert(std::span<const std::uint8_t> block);
  // What the stream still holds, at the end of the take.
  std::span<const std::uint8_t> Flush();
  bool Failed() const { return failed_; }
  void Close();

private:
  std::span<const std::uint8_t> Run(std::span<const std::uint8_t> piece, unsigned flags);

  std::unique_ptr<platform::AcmStream> stream_;
  platform::AcmStreamHeader header_;
  std::vector<std::uint8_t> source_;
  std::vector<std::uint8_t> destination_;
  std::vector<std::uint8_t> out_;
  std::uint32_t sampleBytes_ = 2; // of the output
  bool failed_ = false;
};

} // namespace corbelle
