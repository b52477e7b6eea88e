#pragma once

#include <QObject>

#include <cstdint>

class QComboBox;

namespace corbelle {

// The rate box takes digits up to five of them, and backspace; every other key that produces a
// character is discarded, the copy and paste shortcuts included. Keys that produce no character
// (arrows, Delete) are no key presses in this sense and pass. It watches the combo box itself:
// Qt delivers the keyboard's keys there and the combo hands them to its line edit directly,
// past any filter on the line edit. Text that arrives by no key of its own (Shift+Insert, a
// middle-click paste, a drop) meets the same rule in a validator of the line edit: it goes in
// only when the box then holds digits alone, five at most.
class RateKeyFilter final : public QObject {
public:
  static constexpr int kMaxDigits = 5;

  explicit RateKeyFilter(QObject* parent) : QObject(parent) {}

  // The filter and the validator on an editable combo box.
  static void Install(QComboBox* box);

  // The character code k as the box is to see it: k itself, or 0 when the key is discarded.
  // keptLength is what stays of the box's text when k arrives: the selection it replaces is not
  // counted, so typing over a selected full box works as it does in any text box.
  static std::uint16_t Filter(std::uint16_t k, int keptLength);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace corbelle
