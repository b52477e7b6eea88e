#pragma once

#include "engine/RecordingController.h"

#include <string>

namespace corbelle {

// The status bar's text about a take that runs on its own: while it waits, what for ("Starts at
// 21:00:00", "Waiting for sound"); while it writes, the options in force, the part and the
// markers dropped so far ("2 markers"). "" when
// there is nothing to say, and while idle.
std::string TakeStatus(const RecordingController& recording);

// What the last take saved: "Saved take.wav (0:23, 1.2 MB)", "Saved take-0001.wav to
// take-0003.wav (3 files, 0:23, 1.2 MB)" for a split take, its markers and dropouts after the
// size ("0:23, 1.2 MB, 2 markers, 1 dropout, 0.3 s lost"), and after it why the take ended by
// itself ("; stopped after 00:10:00").
std::string SavedTakeStatus(const RecordingController& recording);

// The options the next Start uses, for the idle window: "Next take: from 21:00:00, for
// 00:00:02". "" when the next take is a plain one.
std::string NextTakeStatus(const TakeOptions& next);

} // namespace corbelle
