#pragma once

#include "platform/codecs/decoder/SoundDecoder.h"

#include <map>
#include <string>

namespace corbelle::platform {

// Files that exist for the test alone: each a tone of a chosen length, or a refusal.
class FakeSoundDecoder final : public SoundDecoder {
public:
  // path reads as a sine of frequency Hz at amplitude (full scale 1) in every channel.
  void AddTone(const std::string& path, const SoundInfo& info, double frequency, double amplitude);
  void Refuse(const std::string& path, const std::string& reason);
  int Opened() const { return opened_; }

  std::unique_ptr<SoundReader> Open(const std::string& path, std::string& reason) override;

private:
  struct Tone {
    SoundInfo info;
    double frequency;
    double amplitude;
  };
  std::map<std::string, Tone> tones_;
  std::map<std::string, std::string> refusals_;
  int opened_ = 0;
};

} // namespace corbelle::platform
