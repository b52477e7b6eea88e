#include "app/RateKeyFilter.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace corbelle {

namespace {

constexpr std::uint16_t kBackspace = 8;

} // namespace

std::uint16_t RateKeyFilter::Filter(std::uint16_t k, int textLength) {
  if (k == kBackspace) return k;
  if (k < '0' || k > '9') return 0;
  // A digit that would replace selected text is refused as well once the box is full.
  if (textLength >= kMaxDigits) return 0;
  return k;
}

bool RateKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const QString text = static_cast<QKeyEvent*>(event)->text();
  if (text.isEmpty()) return false;
  const auto* edit = qobject_cast<const QLineEdit*>(watched);
  const int length = edit != nullptr ? static_cast<int>(edit->text().size()) : 0;
  const std::uint16_t k = text.at(0).unicode();
  return Filter(k, length) == 0;
}

} // namespace corbelle
