#include "app/StatusPanel.h"

#include <QFontMetrics>
#include <QResizeEvent>

namespace corbelle {

StatusPanel::StatusPanel(QWidget* parent) : QLabel(parent) {}

void StatusPanel::SetFullText(const QString& text) {
  if (text == full_) return;
  full_ = text;
  setToolTip(text);
  updateGeometry();
  ShowFitting();
}

// The room of the frame and margins beside the text.
QSize StatusPanel::sizeHint() const {
  const int beside = QLabel::sizeHint().width() - fontMetrics().horizontalAdvance(text());
  return {beside + fontMetrics().horizontalAdvance(full_), QLabel::sizeHint().height()};
}

QSize StatusPanel::minimumSizeHint() const {
  const int beside = QLabel::sizeHint().width() - fontMetrics().horizontalAdvance(text());
  return {beside + fontMetrics().horizontalAdvance(QStringLiteral("\u2026")),
          QLabel::minimumSizeHint().height()};
}

void StatusPanel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  ShowFitting();
}

void StatusPanel::showEvent(QShowEvent* event) {
  QLabel::showEvent(event);
  ShowFitting();
}

// Until it is shown and laid out, the panel has no room to fit: it holds the whole text.
void StatusPanel::ShowFitting() {
  setText(isVisible() ? fontMetrics().elidedText(full_, Qt::ElideRight, contentsRect().width())
                      : full_);
}

} // namespace corbelle
