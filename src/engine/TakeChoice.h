#pragma once

#include "engine/TakeOptions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corbelle {

// A further input of a take, after the first (the choice's device, line and volume): by the
// device's and the line's names as corbelle-rec's --device and --line match them.
struct TakeInput {
  std::string device; // "" = the first input's device
  std::string line;   // a line (source) of that device; "" = the device's current line
  double gainDb = 0;  // -60 to +12 dB; changes while recording without a click
  bool operator==(const TakeInput&) const = default;
};

// What a front end chose for its next take, parsed from its widgets or its options into typed
// values. Start checks it in the window's order (file, device, rate) and refuses what cannot be
// recorded with the warning a user reads; the output format is the one the front end chose
// through the engine's OutputChoice.
struct TakeChoice {
  std::string file;                   // "" when none is chosen
  std::optional<std::int32_t> device; // the index in the engine's device list; none when none
  std::optional<std::int32_t> line;   // the device's mixer line; none keeps the one it has
  std::optional<std::int32_t> rate;   // none when what the user gave is no rate
  std::int16_t channels = 2;
  // The device's channels the take records, counted from 1 and as many as channels (inputs 3
  // and 4 of an interface); empty records the device's first channels.
  std::vector<std::int16_t> pick;
  // What the take does on its own (timer, sound-activated, split).
  TakeOptions options;
  // The take ends by itself once it holds that many frames, the block that reaches it cut
  // there; 0 records until Stop (or the options end it).
  std::int64_t frameLimit = 0;
  // The output format is made at Start for the choice's rate and channels (the file type's
  // default setting at that rate, as the window's format box follows its boxes); where it
  // cannot be, the start says so. Off, the format is the one the front end set through the
  // engine's OutputChoice (a chooser's or a remembered format).
  bool formatFollowsCapture = false;
  std::vector<TakeInput> also; // the further inputs, in the file's order after the first
  bool mix = false;            // mixed into `channels` channels with the gains; else each
                               // input's channels in order (a mono mic + a stereo monitor: 3)
};

} // namespace corbelle
