#pragma once

#include <string>

namespace corbelle {

// The volume label's text: the position in percent of the maximum, cut towards zero ("50%").
std::string VolumePercent(int position, int maximum);

} // namespace corbelle
