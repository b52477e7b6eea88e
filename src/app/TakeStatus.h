#pragma once

#include "engine/RecordingController.h"

#include <string>

namespace corbelle {

// The status bar's text about a take that runs on its own: while it waits, what for ("Starts at
// 21:00:00", "Waiting for sound"); while it writes, the options in force and the part; once it
// ended by itself, why. "" when there is nothing to say.
std::string TakeStatus(const RecordingController& recording);

// The options the next Start uses, for the idle window: "Next take: starts at 21:00:00, stops
// after 00:00:02". "" when the next take is a plain one.
std::string NextTakeStatus(const TakeOptions& next);

} // namespace corbelle
