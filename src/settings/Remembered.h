#pragma once

#include "settings/RememberedChannels.h"
#include "settings/RememberedEffects.h"
#include "settings/RememberedInputs.h"
#include "settings/RememberedOptions.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corbelle {

// Everything the main window remembers between runs, each value checked; an empty text stands
// for "nothing chosen" and leaves the window's own choice.
struct Remembered {
  // The device by its name and its kind (the part of its identity before ':', "card" for a
  // sound card), so a card found at another number is still found.
  std::string deviceName;
  std::string deviceKind;
  std::string line;
  std::int32_t rate = 44100;
  // Stereo, mono or more; a settings file of the days of mono and stereo alone has its stereo
  // box's choice.
  RememberedChannels channels;
  // The further inputs of the next takes and how the file holds them; a settings file of the
  // days of one input has none.
  RememberedInputs inputs;
  // The output format record and its texts; empty for 16-bit PCM of the rate and channels.
  std::vector<std::uint8_t> format;
  std::string formatId;
  std::string formatTag;
  RememberedEffects effects = RememberedEffects::Defaults();
  // Where takes without a chosen name go; empty for the music folder.
  std::string folder;
  // The type (extension) of the last chosen file, which named takes get.
  std::string fileType = "wav";
  // The setting of each sound-file type by its extension ("flac": 8); a type not here has its
  // default.
  std::map<std::string, std::int32_t> codecSettings;
  // The bits a sample of each type with a choice of depth holds, by its extension ("flac": 24);
  // a type not here has its default.
  std::map<std::string, std::uint16_t> codecBits;
  std::optional<std::pair<std::int32_t, std::int32_t>> windowPosition;
  // The Recording options dialog's values and switches, used from the next Start.
  RememberedOptions options;

  // The kind of a device identity ("card:PCH,0" is a "card").
  static std::string KindOf(const std::string& identity);
  // Whether the remembered device is this one: the same name and kind; a sound server's device
  // whatever the server is called (PipeWire on one login, PulseAudio on another), which is also
  // what the earlier "default" and "pulse" devices routed to.
  bool IsDevice(const std::string& name, const std::string& identity) const;

  bool operator==(const Remembered&) const = default;
};

} // namespace corbelle
