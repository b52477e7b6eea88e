#pragma once

#include <QTimeEdit>

namespace corbelle {

// A time of day or a duration as "HH:mm:ss", typed the way a user types one: over the whole text
// selected (Ctrl+A) the digits begin again at the hours, the other parts at 0 ("0212" is
// 02:12:00); a ':' typed where the field already moved on by itself to the next part is the one
// it passed ("02:12:30" as well as "021230"). Arrows and the mouse work as on any time field.
class TimeField final : public QTimeEdit {
public:
  TimeField(const QTime& time, QWidget* parent = nullptr);

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  bool WholeTextSelected() const;

  bool movedOn_ = false; // the last digit filled its part and the field moved to the next
};

} // namespace corbelle
