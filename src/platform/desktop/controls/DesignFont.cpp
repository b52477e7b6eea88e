#include "platform/desktop/controls/DesignFont.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QString>

namespace corbelle::platform {

void DesignFont::RegisterOnce() {
  static const bool registered = [] {
    const struct {
      const char* family;
      const char* files[2];
    } faces[] = {{kTahoma, {"tahoma.ttf", "tahomabd.ttf"}},
                 {kMsSansSerif, {"ms_sans_serif.ttf", nullptr}}};
    for (const auto& face : faces) {
      if (QFontDatabase::hasFamily(face.family)) continue; // the system's own copy wins
      for (const char* file : face.files)
        if (file != nullptr) QFontDatabase::addApplicationFont(QString(kFolder) + "/" + file);
    }
    return true;
  }();
  (void)registered;
}

bool DesignFont::Available(const char* family) {
  RegisterOnce();
  return QFontDatabase::hasFamily(family);
}

bool DesignFont::AtDesignedResolution() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen == nullptr ||
         (screen->devicePixelRatio() == 1.0 && screen->logicalDotsPerInch() == kDesignDpi);
}

QFont DesignFont::Make(const char* family, double points) {
  // A face of bitmaps alone (MS Sans Serif's) has its glyphs in the pixel sizes of 96 dpi; at any
  // other resolution it would draw them small in a layout twice as large. Tahoma, which the
  // settings window's other labels already use, is drawn from outlines.
  if (Available(family) && !AtDesignedResolution() &&
      !QFontDatabase::isSmoothlyScalable(QString(family)))
    family = kTahoma;
  QFont font =
      Available(family) ? QFont(family) : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(points);
  return font;
}

} // namespace corbelle::platform
