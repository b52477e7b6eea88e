#pragma once

#include "platform/audio/mixer/CaptureElements.h"

#include <memory>
#include <string>
#include <vector>

struct _snd_mixer;
struct _snd_mixer_elem;

namespace corbelle::platform {

// A card's capture elements through ALSA's simple mixer; volumes are scaled linearly between
// 0..65535 and each element's own range.
class AlsaCaptureElements final : public CaptureElements {
public:
  // Null (with status) when the control interface cannot be opened.
  static std::unique_ptr<AlsaCaptureElements> Open(const std::string& control, MixerStatus& status);
  ~AlsaCaptureElements() override;
  AlsaCaptureElements(const AlsaCaptureElements&) = delete;
  AlsaCaptureElements& operator=(const AlsaCaptureElements&) = delete;

  std::vector<Element> Scan() override;
  MixerStatus GetItem(std::size_t element, unsigned& item) override;
  MixerStatus SetItem(std::size_t element, unsigned item) override;
  MixerStatus GetVolume(std::size_t element, std::span<std::uint32_t> values) override;
  MixerStatus SetVolume(std::size_t element, std::span<const std::uint32_t> values) override;

private:
  explicit AlsaCaptureElements(_snd_mixer* mixer) : mixer_(mixer) {}
  _snd_mixer_elem* At(std::size_t element) const;

  _snd_mixer* mixer_;
  std::vector<_snd_mixer_elem*> scanned_;
};

} // namespace corbelle::platform
