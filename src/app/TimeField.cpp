/*
 * Restarts entry at the hours when a digit replaces the whole text, and swallows a ':' the field
 * has already passed, which movedOn_ remembers between key presses.
 */
#include "app/TimeField.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <utility>

namespace corbelle {

TimeField::TimeField(const QTime& time, QWidget* parent) : QTimeEdit(time, parent) {
  setDisplayFormat("HH:mm:ss");
}

void TimeField::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  const bool digit = text.size() == 1 && text.at(0).isDigit();
  // The exchange uses the flag up, so a second ':' in a row goes on to QTimeEdit.
  if (text == ":" && std::exchange(movedOn_, false)) {
    event->accept();
    return;
  }
  movedOn_ = false;
  if (digit && WholeTextSelected()) {
    setTime(QTime(0, 0));
    setCurrentSection(HourSection);
    setSelectedSection(HourSection);
  }
  const Section before = currentSection();
  QTimeEdit::keyPressEvent(event);
  movedOn_ = digit && currentSection() != before;
}

bool TimeField::WholeTextSelected() const {
  const QLineEdit* edit = lineEdit();
  return edit->hasSelectedText() && edit->selectedText() == edit->text();
}

} // namespace corbelle
