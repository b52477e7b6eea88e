#pragma once

#include "takes/LabelFile.h"
#include "takes/WaveformPeaks.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace corbelle {

// A take's waveform, scaled to the widget's width, with the play position and the take's
// markers; a click (or Left and Right with the focus) asks to go to that place. Colours come from
// the palette, so it follows light and dark themes.
class WaveformView final : public QWidget {
public:
  explicit WaveformView(QWidget* parent = nullptr);

  // What to draw; peaks may still be computing (the view asks for a repaint while they are).
  void Show(std::shared_ptr<const WaveformPeaks> peaks, std::int64_t frames, std::uint32_t rate,
            std::vector<LabelFile::Label> labels);
  void SetPosition(std::int64_t frame);
  // Called with the frame clicked on.
  void OnSeek(std::function<void(std::int64_t frame)> seek) { seek_ = std::move(seek); }
  const std::vector<LabelFile::Label>& Labels() const { return labels_; }
  // True once what is drawn is the whole waveform: it was computed to its end before the last
  // paint.
  bool Complete() const { return complete_; }

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  int XOf(std::int64_t frame) const;

  std::shared_ptr<const WaveformPeaks> peaks_;
  std::int64_t frames_ = 0;
  std::uint32_t rate_ = 0;
  std::int64_t position_ = 0;
  std::vector<LabelFile::Label> labels_;
  std::function<void(std::int64_t)> seek_;
  bool complete_ = false;
};

} // namespace corbelle
