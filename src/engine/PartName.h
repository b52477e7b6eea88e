#pragma once

#include <string>

namespace corbelle {

// The name of a take's part: "take.wav" gives "take-001.wav" for part 1; a name without an
// extension gets the number at its end.
std::string PartName(const std::string& name, int part);

} // namespace corbelle
