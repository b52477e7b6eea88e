#pragma once

#include "support/TempDir.h"

#include <cstdint>
#include <string>
#include <vector>

namespace corbelle::test {

std::vector<std::uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Standard output of a shell command (stderr dropped), trailing white space removed.
std::string RunCommand(const std::string& command);

std::uint32_t Le32(const std::vector<std::uint8_t>& bytes, std::size_t at);
std::string Tag(const std::vector<std::uint8_t>& bytes, std::size_t at);

// 16-bit PCM sine, channels interleaved, each channel at its own pitch, starting at frame first.
std::vector<std::uint8_t> SineBytes(std::size_t frames, int channels, int rate,
                                    std::size_t first = 0);

} // namespace corbelle::test
