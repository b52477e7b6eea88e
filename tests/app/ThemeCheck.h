#pragma once

#include <QPalette>
#include <QString>

class QWidget;

namespace corbelle::testing {

// A desktop's dark theme, as a palette the application is given before its window is built.
QPalette DarkPalette();
// The contrast ratio of two colours as accessibility guidelines define it, from 1 to 21.
double Contrast(const QColor& a, const QColor& b);
// Every enabled control's text, as drawn, stands out from what is behind it at the contrast
// accessibility guidelines ask of small text. The picture is kept as artifacts/themes/NAME.png
// in the build folder, for a look by eye.
void ExpectReadable(QWidget& window, const QString& name);

} // namespace corbelle::testing
