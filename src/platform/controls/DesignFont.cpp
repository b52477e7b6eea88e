/*
 * Builds fonts in the design faces, registering font files for a family the system lacks. Make
 * asks Available, which registers first, so callers need no set-up call of their own.
 */
#include "platform/controls/DesignFont.h"

#include <QFontDatabase>
#include <QString>

namespace corbelle::platform {

void DesignFont::RegisterOnce() {
  // A local static is initialized once, on the first call, so files installed later are not picked
  // up while the program runs.
  static const bool registered = [] {
    const struct {
      const char* family;
      // Unused places are nullptr and skipped below.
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

QFont DesignFont::Make(const char* family, double points) {
  QFont font =
      Available(family) ? QFont(family) : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(points);
  return font;
}

} // namespace corbelle::platform
