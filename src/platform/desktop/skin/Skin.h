#pragma once

namespace corbelle::platform {

// The program's look. Attaching it once at start-up gives every window the same style whatever
// desktop theme is installed; the result is informational only.
class Skin {
public:
  static int SkinH_Attach();
};

} // namespace corbelle::platform
