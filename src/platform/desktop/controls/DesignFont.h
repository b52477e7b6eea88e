#pragma once

#include <QFont>

namespace corbelle::platform {

// The faces the windows were laid out in: Tahoma for the main window and the labels that name it,
// MS Sans Serif for the rest of the settings window. Every label box was made to the width of its
// text in these faces, so a wider stand-in runs text into its neighbours. Where the system lacks
// them, the metric-compatible faces of the fonts-wine package are registered with the application
// (they live outside fontconfig's folders); without that package the system's sans serif stands in.
// MS Sans Serif is a face of bitmaps made for 96 dpi: on a screen of another resolution or pixel
// ratio (200 % desktops) Tahoma, drawn from outlines, takes its place; the labels sized to their
// text then take the width Tahoma needs.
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
  static constexpr double kDesignDpi = 96.0;

  static void RegisterOnce();
  // Whether the primary screen has the resolution the windows were laid out at, one pixel a
  // pixel at 96 dpi (true when there is no screen).
  static bool AtDesignedResolution();
};

} // namespace corbelle::platform
