// How the windows look in a theme: a desktop's dark palette, and the check that every text stands
// out from what is behind it.
#include "ThemeCheck.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOption>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

namespace corbelle::testing {

QPalette DarkPalette() {
  QPalette dark;
  const QColor window(53, 53, 53), base(35, 35, 35), text(230, 230, 230);
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    dark.setColor(group, QPalette::Window, window);
    dark.setColor(group, QPalette::Button, window);
    dark.setColor(group, QPalette::Base, base);
    dark.setColor(group, QPalette::AlternateBase, window);
    dark.setColor(group, QPalette::Light, window.lighter(150));
    dark.setColor(group, QPalette::Midlight, window.lighter(125));
    dark.setColor(group, QPalette::Mid, window.darker(120));
    dark.setColor(group, QPalette::Dark, window.darker(150));
    dark.setColor(group, QPalette::Shadow, Qt::black);
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
      dark.setColor(group, role, text);
    dark.setColor(group, QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(group, QPalette::HighlightedText, Qt::black);
  }
  return dark;
}

double Contrast(const QColor& a, const QColor& b) {
  const auto luminance = [](const QColor& c) {
    const auto linear = [](double v) {
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

namespace {

// Where a control draws its text, in its own coordinates: a check box's caption beside its box,
// a group box's title, the inside of a button's or a field's frame, a whole label.
QRect TextArea(const QWidget& w) {
  if (const auto* box = qobject_cast<const QCheckBox*>(&w)) {
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    return box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
  }
  if (const auto* group = qobject_cast<const QGroupBox*>(&w))
    return QRect(0, 0, group->fontMetrics().horizontalAdvance(group->title()) + 16,
                 group->fontMetrics().height() + 2);
  if (qobject_cast<const QLabel*>(&w) != nullptr) return w.rect();
  return w.rect().adjusted(4, 4, -4, -4);
}

// The text of a control as it shows on screen: the colour behind it (the one that covers most of
// its text area) and the colour of its letters (the one farthest from that). Empty when the
// control shows no text.
std::optional<std::pair<QColor, QColor>> ShownText(const QWidget& w, const QImage& shot,
                                                   const QWidget& window) {
  const QRect logical = QRect(w.mapTo(&window, QPoint(0, 0)), w.size())
                            .intersected(TextArea(w).translated(w.mapTo(&window, QPoint(0, 0))));
  // The picture is in device pixels, the widgets in logical ones.
  const qreal ratio = shot.devicePixelRatio();
  const QRect area(QPoint(qRound(logical.x() * ratio), qRound(logical.y() * ratio)),
                   QSize(qRound(logical.width() * ratio), qRound(logical.height() * ratio)));
  std::map<QRgb, int> counts;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      ++counts[shot.pixel(x, y)];
  if (counts.size() < 2) return std::nullopt;
  const QColor back(std::max_element(counts.begin(), counts.end(), [](auto a, auto b) {
                      return a.second < b.second;
                    })->first);
  QColor letters = back;
  for (const auto& [rgb, n] : counts)
    if (Contrast(QColor(rgb), back) > Contrast(letters, back)) letters = QColor(rgb);
  return std::pair(back, letters);
}

bool ShowsText(const QWidget& w) {
  if (const auto* label = qobject_cast<const QLabel*>(&w)) return !label->text().isEmpty();
  if (const auto* button = qobject_cast<const QAbstractButton*>(&w))
    return !button->text().isEmpty();
  if (const auto* edit = qobject_cast<const QLineEdit*>(&w)) return !edit->text().isEmpty();
  if (const auto* group = qobject_cast<const QGroupBox*>(&w)) return !group->title().isEmpty();
  return qobject_cast<const QComboBox*>(&w) != nullptr &&
         !qobject_cast<const QComboBox*>(&w)->currentText().isEmpty();
}

} // namespace

void ExpectReadable(QWidget& window, const QString& name) {
  constexpr double kSmallText = 4.5;
  const QImage shot = window.grab().toImage();
  const QDir artifacts(qEnvironmentVariable("CORBELLE_BINARY_DIR") + "/artifacts/themes");
  if (artifacts.mkpath(".")) shot.save(artifacts.filePath(name + ".png"));
  for (const QWidget* w : window.findChildren<QWidget*>()) {
    if (!w->isVisibleTo(&window) || !w->isEnabled() || !ShowsText(*w)) continue;
    const auto shown = ShownText(*w, shot, window);
    ASSERT_TRUE(shown) << w->objectName().toStdString() << " shows no text";
    EXPECT_GE(Contrast(shown->first, shown->second), kSmallText)
        << w->objectName().toStdString() << ": " << shown->second.name().toStdString() << " on "
        << shown->first.name().toStdString();
  }
}

} // namespace corbelle::testing
