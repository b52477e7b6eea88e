// The recording options' time fields, typed into as a user types a time.
#include "app/TimeField.h"
#include "support/Application.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace corbelle {
namespace {

TEST(TimeField, TakesATimeTypedOverTheWholeTextOrFromItsHours) {
  test::EnsureApplication();
  const struct {
    const char* keys;
    bool all; // Ctrl+A first; else the hours are selected, as Tab into the field leaves them
    QTime expected;
  } cases[] = {
      {"021230", true, QTime(2, 12, 30)},    {"02:12:30", true, QTime(2, 12, 30)},
      {"2:12:30", true, QTime(2, 12, 30)},   {"0212", true, QTime(2, 12, 0)},
      {"02:05", true, QTime(2, 5, 0)},       {"000003", false, QTime(0, 0, 3)},
      {"02:12:30", false, QTime(2, 12, 30)},
  };
  for (const auto& c : cases) {
    TimeField field(QTime(4, 5, 6));
    field.show();
    field.setFocus();
    if (c.all) {
      QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    } else {
      field.setCurrentSection(QDateTimeEdit::HourSection);
      field.setSelectedSection(QDateTimeEdit::HourSection);
    }
    QTest::keyClicks(&field, c.keys);
    EXPECT_EQ(field.time(), c.expected) << c.keys << (c.all ? " over all" : "");
  }
}

} // namespace
} // namespace corbelle
