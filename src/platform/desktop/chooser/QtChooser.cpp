/*
 * Converts the given colour or font to Qt's types, runs the matching modal dialog and converts the
 * user's choice back.
 */
#include "platform/desktop/chooser/QtChooser.h"

#include <QColorDialog>
#include <QFontDialog>

namespace corbelle::platform {

std::optional<Color> QtChooser::ChooseColor(Color initial, QWidget* owner) {
  const QColor chosen =
      QColorDialog::getColor(QColor(RedOf(initial), GreenOf(initial), BlueOf(initial)), owner);
  // getColor reports a cancel as an invalid colour; the font dialog reports it through ok instead.
  if (!chosen.isValid()) return std::nullopt;
  return Rgb(chosen.red(), chosen.green(), chosen.blue());
}

std::optional<Chooser::Font> QtChooser::ChooseFont(const Font& initial, QWidget* owner) {
  bool ok = false;
  // A point size of -1 leaves the size to QFont's default.
  QFont start(QString::fromStdString(initial.name), initial.size > 0 ? initial.size : -1);
  start.setBold(initial.bold);
  start.setItalic(initial.italic);
  start.setUnderline(initial.underline);
  const QFont chosen = QFontDialog::getFont(&ok, start, owner);
  if (!ok) return std::nullopt;
  return Font{chosen.family().toStdString(), chosen.pointSize(), chosen.bold(), chosen.italic(),
              chosen.underline()};
}

} // namespace corbelle::platform
