#pragma once

#include <QFont>

namespace corbelle::platform {

// The faces the windows were laid out in: Tahoma for the main window and the labels that name it,
// MS Sans Serif for the rest of the settings window. Every label box was made to the width of its
// text in these faces, so a wider stand-in runs text into its neighbours. Where the system lacks
// them, the metric-compatible faces of the fonts-wine package are registered with the application
// (they live outside fontconfig's folders); without that package the system's sans serif stands in.
class DesignFont {
public:
  static constexpr char kTahoma[] = "Tahoma";
  static constexpr char kMsSansSerif[] = "MS Sans Serif";
  // Where Debian's fonts-wine installs its faces.
  static constexpr char kFolder[] = "/usr/share/wine/fonts";

  // The face at the given size in points; needs the application object.
  static QFont Make(const char* family, double points);
  // Whether the face itself (not a stand-in) is available.
  static bool Available(const char* family);

private:
  static void RegisterOnce();
};

} // namespace corbelle::platform
