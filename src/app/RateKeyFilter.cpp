/*
 * Holds a combo box to a few typed digits. Install puts the filter on the box and a validator on
 * its editor; eventFilter turns a key press into a character code and the length of text that
 * stays, and Filter decides from those two.
 */
#include "app/RateKeyFilter.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace corbelle {

namespace {

constexpr std::uint16_t kBackspace = 8;

} // namespace

void RateKeyFilter::Install(QComboBox* box) {
  box->installEventFilter(new RateKeyFilter(box));
  const QString digits = QString("[0-9]{0,%1}").arg(kMaxDigits);
  box->setValidator(new QRegularExpressionValidator(QRegularExpression(digits), box));
}

std::uint16_t RateKeyFilter::Filter(std::uint16_t k, int keptLength) {
  if (k == kBackspace) return k;
  if (k < '0' || k > '9') return 0;
  if (keptLength >= kMaxDigits) return 0;
  return k;
}

bool RateKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  // Tab carries a character too, but it moves the focus on and never reaches the box's text.
  if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) return false;
  const QString text = key->text();
  if (text.isEmpty()) return false;
  const auto* combo = qobject_cast<const QComboBox*>(watched);
  const QLineEdit* edit = combo != nullptr ? combo->lineEdit() : nullptr;
  // With 12345 in the box and two digits selected, kept is 3 and a digit passes; with none
  // selected it is 5 and the digit is swallowed.
  const int kept =
      edit != nullptr ? static_cast<int>(edit->text().size() - edit->selectedText().size()) : 0;
  const std::uint16_t k = text.at(0).unicode();
  return Filter(k, kept) == 0;
}

} // namespace corbelle
