/*
 * Serves sine tones from memory in place of sound files. AddTone and Refuse script what a path
 * gives, and Open turns a scripted tone into a reader of its own, so readers of the same path keep
 * separate positions. Samples are computed from the frame number as they are read.
 */
#include "platform/codecs/decoder/FakeSoundDecoder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corbelle::platform {

namespace {

class ToneReader final : public SoundReader {
public:
  // step_ is the phase advance per frame in radians: 441 Hz at a rate of 44100 gives 2 pi / 100, a
  // period of 100 frames.
  ToneReader(const SoundInfo& info, double frequency, double amplitude)
      : info_(info), step_(2 * std::numbers::pi * frequency / info.rate), amplitude_(amplitude) {}

  const SoundInfo& Info() const override { return info_; }
  std::size_t Read(std::span<float> out) override {
    return Fill(out, [](double v) { return static_cast<float>(v); });
  }
  std::size_t Read(std::span<std::int16_t> out) override {
    // Full scale 1 becomes 32767, so an amplitude of at most 1 stays within 16 bits.
    return Fill(out, [](double v) { return static_cast<std::int16_t>(std::lround(v * 32767)); });
  }
  bool Seek(std::int64_t frame) override {
    // The frame just past the last is allowed; a read from there returns 0.
    if (frame < 0 || frame > info_.frames) return false;
    at_ = frame;
    return true;
  }

private:
  template <typename T, typename Convert> std::size_t Fill(std::span<T> out, Convert convert) {
    const auto frames = static_cast<std::int64_t>(out.size() / info_.channels);
    // Limits the read to what is left: at frame 90 of 100, room for 20 frames yields 10.
    const std::int64_t count = std::clamp<std::int64_t>(info_.frames - at_, 0, frames);
    // at_ moves on with each frame, so the next read continues the sine without a jump.
    for (std::int64_t i = 0; i < count; ++i, ++at_)
      for (std::uint16_t c = 0; c < info_.channels; ++c)
        out[static_cast<std::size_t>(i) * info_.channels + c] =
            convert(amplitude_ * std::sin(step_ * static_cast<double>(at_)));
    return static_cast<std::size_t>(count);
  }

  SoundInfo info_;
  double step_;
  double amplitude_;
  std::int64_t at_ = 0;
};

} // namespace

void FakeSoundDecoder::AddTone(const std::string& path, const SoundInfo& info, double frequency,
                               double amplitude) {
  tones_[path] = {info, frequency, amplitude};
}

void FakeSoundDecoder::Refuse(const std::string& path, const std::string& reason) {
  refusals_[path] = reason;
}

std::unique_ptr<SoundReader> FakeSoundDecoder::Open(const std::string& path, std::string& reason) {
  // Counts refused opens too.
  ++opened_;
  // A tone wins over a refusal of the same path, and leaves reason untouched.
  if (const auto tone = tones_.find(path); tone != tones_.end())
    return std::make_unique<ToneReader>(tone->second.info, tone->second.frequency,
                                        tone->second.amplitude);
  const auto refusal = refusals_.find(path);
  reason = refusal != refusals_.end() ? refusal->second : "no such file";
  return nullptr;
}

} // namespace corbelle::platform
