// A wave format record of arbitrary bytes: read, written back, and set as the encoder's output
// format for a short recording into memory. The reader takes exactly the bytes the record
// describes, and the encoder either refuses the format or writes a file whose header holds it.
#include "common/WaveFormat.h"
#include "encoder/EncoderWAV.h"
#include "platform/codecs/acm/StreamRegistry.h"
#include "platform/system/file/FakeFileSystem.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void CheckRoundTrip(std::span<const std::uint8_t> bytes, const corbelle::WaveFormat& format) {
  const auto written = format.Serialize();
  if (bytes.size() < corbelle::WaveFormat::kBaseSize) {
    // A 16-byte record without cbSize: the same fields, no extra bytes.
    Require(std::memcmp(written.data(), bytes.data(), 16) == 0 && format.extra.empty());
    return;
  }
  Require(written.size() <= bytes.size());
  Require(std::memcmp(written.data(), bytes.data(), written.size()) == 0);
}

void Record(const std::vector<std::uint8_t>& record) {
  auto files = std::make_shared<corbelle::platform::FakeFileSystem>();
  corbelle::EncoderWAV encoder(files, corbelle::platform::MakeSystemAcm());
  encoder.SetFormat(record.data(), static_cast<std::int32_t>(record.size()), "fuzz", "fuzz");
  if (encoder.Encoder_EncoderInit(corbelle::WaveFormat::MakePcm(8000, 1, 16), "take.wav") !=
      corbelle::EncoderWAV::ENC_OK)
    return;
  std::vector<std::int16_t> block(800);
  for (std::size_t i = 0; i < block.size(); ++i)
    block[i] = static_cast<std::int16_t>((i * 523) % 20000 - 10000);
  std::int32_t used = 0;
  encoder.Encoder_Encode(block.data(), static_cast<std::int32_t>(block.size() * 2), used);
  encoder.Encoder_EncoderClose();
  const auto& file = files->Contents("take.wav");
  Require(file.size() >= 20 + record.size());
  Require(std::memcmp(file.data() + 20, record.data(), record.size()) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto format = corbelle::WaveFormat::Parse(bytes);
  if (!format) return 0;
  CheckRoundTrip(bytes, *format);
  Record(format->Serialize());
  return 0;
}
