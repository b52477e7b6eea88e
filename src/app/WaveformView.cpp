/*
 * Draws the peaks as one vertical line per pixel, with the labels and the play position over them,
 * and turns clicks and arrow keys into frames for the seek_ callback. Show replaces the data, and
 * paintEvent draws whatever columns exist at that moment. A seek leaves position_ alone: the line
 * moves when SetPosition is called. complete_ links painting and positioning, so that repaints go
 * on until a paint has found the peaks ready.
 */
#include "app/WaveformView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace corbelle {

WaveformView::WaveformView(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setMinimumHeight(fontMetrics().height() * 4);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize WaveformView::sizeHint() const {
  return {fontMetrics().averageCharWidth() * 60, fontMetrics().height() * 7};
}

void WaveformView::Show(std::shared_ptr<const WaveformPeaks> peaks, std::int64_t frames,
                        std::uint32_t rate, std::vector<LabelFile::Label> labels) {
  peaks_ = std::move(peaks);
  frames_ = frames;
  rate_ = rate;
  labels_ = std::move(labels);
  position_ = 0;
  // With this cleared, the next SetPosition repaints even at frame 0.
  complete_ = false;
  update();
}

void WaveformView::SetPosition(std::int64_t frame) {
  // An unchanged position still repaints until the waveform is complete, so repeated calls bring
  // in newly computed columns.
  if (frame == position_ && complete_) return;
  position_ = frame;
  update();
}

int WaveformView::XOf(std::int64_t frame) const {
  if (frames_ <= 0) return 0;
  // Multiplying before dividing keeps the precision: with 1000 frames and a width of 101, frame
  // 500 lands on x 50 and frame 1000 on the last pixel, 100.
  return static_cast<int>(frame * (width() - 1) / frames_);
}

void WaveformView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  const int middle = height() / 2;
  const double scale = (height() - 2) / 2.0;
  // Ready is read before the columns: the columns read then are all there are.
  complete_ = peaks_ == nullptr || peaks_->Ready();
  if (peaks_ != nullptr) {
    const auto columns = peaks_->Columns();
    painter.setPen(palette().color(QPalette::Text));
    for (int x = 0; x < width() && !columns.empty(); ++x) {
      // The columns this pixel covers, taken together.
      const std::size_t from = static_cast<std::size_t>(x) * columns.size() / width();
      // At least one column, even with fewer columns than pixels: for 100 columns on 400 pixels, x
      // 5 gives from 1 and a computed end of 1, which from + 1 raises to 2.
      const std::size_t to = std::max(from + 1, static_cast<std::size_t>(x + 1) * columns.size() /
                                                    static_cast<std::size_t>(width()));
      // Starting both at 0 makes the line touch the middle even where the columns lie wholly on
      // one side.
      float low = 0;
      float high = 0;
      for (std::size_t c = from; c < std::min(to, columns.size()); ++c) {
        low = std::min(low, columns[c].low);
        high = std::max(high, columns[c].high);
      }
      painter.drawLine(x, middle - static_cast<int>(high * scale), x,
                       middle - static_cast<int>(low * scale));
    }
  }
  // The markers' lines in the colour of a selection, their names in the text's: both stand out
  // from the background in every theme.
  const QPen line(palette().color(QPalette::Highlight), 1, Qt::DashLine);
  for (const auto& label : labels_) {
    const int x = XOf(static_cast<std::int64_t>(label.start * rate_));
    painter.setPen(line);
    painter.drawLine(x, 0, x, height());
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(x + 2, fontMetrics().ascent(), QString::fromStdString(label.text));
  }
  painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
  painter.drawLine(XOf(position_), 0, XOf(position_), height());
  if (hasFocus()) {
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void WaveformView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || frames_ <= 0 || !seek_) return;
  const auto x = std::clamp(static_cast<std::int64_t>(event->position().x()), std::int64_t{0},
                            static_cast<std::int64_t>(width() - 1));
  // The reverse of XOf; the divisor stays at least 1 for a widget one pixel wide.
  seek_(x * frames_ / std::max(width() - 1, 1));
}

// Left and Right go five seconds back and on.
void WaveformView::keyPressEvent(QKeyEvent* event) {
  const std::int64_t step = std::int64_t{5} * rate_;
  if (seek_ && frames_ > 0 && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
    // Held within the take: Left at second 3 goes to frame 0.
    seek_(std::clamp(position_ + (event->key() == Qt::Key_Left ? -step : step), std::int64_t{0},
                     frames_));
    return;
  }
  QWidget::keyPressEvent(event);
}

} // namespace corbelle
