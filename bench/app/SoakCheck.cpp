// Reads a recording of a steady sine tone and counts the places where the tone does not go on
// as a sine does: every lost or repeated stretch of frames breaks it. A sine obeys
// x[n] = 2 cos(w) x[n-1] - x[n-2]; 16-bit rounding leaves a residual of at most 2, a gap one of
// the order of the amplitude.
//   soak_check FILE.wav FREQUENCY
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <vector>

namespace {

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

struct Audio {
  std::uint32_t rate = 0;
  std::uint16_t channels = 0;
  std::vector<std::int16_t> samples;
};

bool ReadWav(const char* path, Audio& audio) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0) return false;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::uint32_t size = Le32(b, at + 4);
    if (std::memcmp(&b[at], "fmt ", 4) == 0 && at + 24 <= b.size()) {
      audio.channels = static_cast<std::uint16_t>(b[at + 10] | (b[at + 11] << 8));
      audio.rate = Le32(b, at + 12);
    } else if (std::memcmp(&b[at], "data", 4) == 0) {
      const std::size_t bytes = std::min<std::size_t>(size, b.size() - at - 8);
      audio.samples.resize(bytes / 2);
      std::memcpy(audio.samples.data(), &b[at + 8], audio.samples.size() * 2);
      return audio.channels > 0 && audio.rate > 0;
    }
    at += 8 + size + (size & 1);
  }
  return false;
}

} // namespace

int main(int argc, char** argv) {
  Audio audio;
  if (argc != 3 || !ReadWav(argv[1], audio)) {
    std::fprintf(stderr, "usage: soak_check FILE.wav FREQUENCY (a 16-bit PCM WAV file)\n");
    return 2;
  }
  const double c = 2 * std::cos(2 * std::numbers::pi * std::atof(argv[2]) / audio.rate);
  const std::size_t frames = audio.samples.size() / audio.channels;
  auto at = [&](std::size_t frame) {
    return static_cast<double>(audio.samples[frame * audio.channels]);
  };
  // The sound server may open with a little silence; the tone is judged from its first sample on.
  std::size_t first = 0;
  while (first < frames && at(first) == 0)
    ++first;
  std::size_t breaks = 0;
  std::size_t lastBreak = 0;
  for (std::size_t n = first + 2; n < frames; ++n) {
    if (std::fabs(at(n) - c * at(n - 1) + at(n - 2)) <= 8) continue;
    if (breaks == 0 || n > lastBreak + 2) ++breaks; // one gap disturbs two residuals
    lastBreak = n;
  }
  std::printf("frames %zu rate %u seconds %.3f breaks %zu\n", frames, audio.rate,
              static_cast<double>(frames) / audio.rate, breaks);
  return 0;
}
