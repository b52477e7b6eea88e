#pragma once

#include "platform/system/file/FileSystem.h"

#include <ctime>
#include <string>

namespace corbelle {

// The name of a take recorded without a chosen file: "Recording 2026-12-16 21-00-00.wav" in the
// recordings folder, from the local time of the Start. A second take in the same second gets
// " (2)", " (3)"... so no take replaces another.
class TakeName {
public:
  static std::string Make(const platform::FileSystem& files, const std::string& folder,
                          const std::tm& local, const std::string& fileType);
};

} // namespace corbelle
