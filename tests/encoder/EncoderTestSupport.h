#pragma once

#include "support/TempDir.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace corbelle::test {

std::vector<std::uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Standard output of a shell command (stderr dropped), trailing white space removed.
std::string RunCommand(const std::string& command);

// The samples a command (a decoder) writes into the raw file, each a T; the file is removed
// first, so a command that fails leaves nothing of an earlier one.
template <typename T>
std::vector<T> SamplesWrittenBy(const std::string& command, const std::string& raw) {
  std::filesystem::remove(raw);
  RunCommand(command);
  const auto bytes = ReadBytes(raw);
  std::vector<T> samples(bytes.size() / sizeof(T));
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(T));
  return samples;
}

std::uint32_t Le32(const std::vector<std::uint8_t>& bytes, std::size_t at);
std::string Tag(const std::vector<std::uint8_t>& bytes, std::size_t at);

// 16-bit PCM sine, channels interleaved, each channel at its own pitch, starting at frame first.
std::vector<std::uint8_t> SineBytes(std::size_t frames, int channels, int rate,
                                    std::size_t first = 0);

} // namespace corbelle::test
