#pragma once

#include "platform/system/file/FileSystem.h"

#include <string>
#include <vector>

namespace corbelle {

// The name of a take's part: "take.wav" gives "take-0001.wav" for part 1; a name without an
// extension gets the number at its end. The names sort in the parts' order, as a shell's
// "take-*.wav" lists them, for any number of parts: four digits up to part 8999, then each
// further digit announced by a 9 before the number (part 9000 is "take-909000.wav", part 90000
// "take-99090000.wav"), so a longer number always sorts after the shorter ones.
std::string PartName(const std::string& name, int part);

// The files of an earlier take's parts beside name, in their order: the run of parts from part 1
// (or part 2, where a take past the size of a WAV file kept the first under the chosen name) in
// this naming or the three digits of earlier versions ("take-001.wav"). A take split into name
// replaces them all, so its parts are never listed among another's.
std::vector<std::string> EarlierParts(const platform::FileSystem& files, const std::string& name);
// What a front end tells of them before replacing them: "/a/take-0001.wav to take-0005.wav, the
// 5 parts of an earlier take", or "/a/take-0001.wav, a part of an earlier take".
std::string DescribeParts(const std::vector<std::string>& parts);

} // namespace corbelle
