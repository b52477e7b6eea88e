#pragma once

#include <QLabel>

namespace corbelle {

// A panel of the status bar whose text may be longer than the room it has: it shows as much as
// fits, cut with an ellipsis at the end, and the whole text is its tooltip. It asks for the room
// its whole text needs and makes do with the room of an ellipsis.
class StatusPanel final : public QLabel {
public:
  explicit StatusPanel(QWidget* parent = nullptr);

  void SetFullText(const QString& text);
  const QString& FullText() const { return full_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void ShowFitting();

  QString full_;
};

} // namespace corbelle
