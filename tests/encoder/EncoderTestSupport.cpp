/*
 * Helpers that let the encoder tests make input, run outside programs and inspect the files
 * written. SineBytes produces the 16-bit PCM to encode, ReadBytes loads a result whole, and Le32
 * and Tag then pick numbers and four-character marks out of those bytes by offset. The functions
 * share no state, so they can be called in any order.
 */
#include "EncoderTestSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace corbelle::test {

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector, not an error.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::string RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  // A failed start looks the same as a command that printed nothing, and the exit status is
  // dropped too, so callers must judge by the text.
  if (pipe == nullptr) return output;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr)
    output += buffer;
  pclose(pipe);
  // Only trailing whitespace goes: "44100\n2\n" becomes "44100\n2", keeping the line break between
  // values.
  while (!output.empty() && std::isspace(static_cast<unsigned char>(output.back())))
    output.pop_back();
  return output;
}

std::uint32_t Le32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  // at() throws when fewer than four bytes remain. Widening before the shift keeps a high top byte
  // out of the sign bit of an int.
  return static_cast<std::uint32_t>(bytes.at(at)) |
         (static_cast<std::uint32_t>(bytes.at(at + 1)) << 8) |
         (static_cast<std::uint32_t>(bytes.at(at + 2)) << 16) |
         (static_cast<std::uint32_t>(bytes.at(at + 3)) << 24);
}

std::string Tag(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  // Unlike Le32 this has no bounds check, so at + 4 must not exceed the size.
  return {bytes.begin() + static_cast<std::ptrdiff_t>(at),
          bytes.begin() + static_cast<std::ptrdiff_t>(at + 4)};
}

std::vector<std::uint8_t> SineBytes(std::size_t frames, int channels, int rate, std::size_t first) {
  std::vector<std::uint8_t> out;
  out.reserve(frames * static_cast<std::size_t>(channels) * 2);
  // Counting from first keeps the phase, so consecutive calls can join into one unbroken tone.
  for (std::size_t f = first; f < first + frames; ++f) {
    for (int c = 0; c < channels; ++c) {
      const double pitch = 440.0 * (c + 1);
      const auto s = static_cast<std::int16_t>(
          std::lround(12000.0 * std::sin(2.0 * M_PI * pitch * static_cast<double>(f) / rate)));
      // Low byte first: -2 becomes 0xFFFE and is stored as FE, FF.
      const auto u = static_cast<std::uint16_t>(s);
      out.push_back(static_cast<std::uint8_t>(u & 0xFF));
      out.push_back(static_cast<std::uint8_t>(u >> 8));
    }
  }
  return out;
}

} // namespace corbelle::test
