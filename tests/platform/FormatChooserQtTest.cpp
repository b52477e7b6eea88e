// The format chooser dialog on Qt's offscreen platform, over the codec streams' conversions.
#include "platform/codecs/acm/AvStreamKind.h"
#include "platform/codecs/acm/CodecFormats.h"
#include "platform/codecs/acm/QtFormatChooser.h"
#include "support/Application.h"
#include "support/Control.h"
#include "support/WhileModal.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace corbelle::platform {
namespace {

// Drives the codec format chooser through its real widgets and checks what it lists and what it
// writes back. A test fills a record with the capture's format and hands Choose a callback, which
// runs while the modal dialog is up, picks a tag in the combo box, reads or clicks, and closes the
// dialog. Only then does the call return, with its answer and the changed record left for the test
// to compare. Widget contents are copied into string lists inside the callback, because the checks
// run after the dialog has closed.
class FormatChooserQtTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::EnsureApplication(); }

  // Runs the chooser; while it is open, act gets the dialog, its two lists and its buttons.
  int Choose(FormatChooseRecord& record,
             std::function<void(QDialog&, QComboBox&, QListWidget&, QDialogButtonBox&)> act) {
    // Choose blocks in the dialog's own event loop, so act has to close the dialog by a button or
    // reject(), or the call would not come back.
    int result = -1;
    test::WhileModal([&] { result = chooser_.Choose(record); },
                     [&](QWidget& window) {
                       auto& dialog = dynamic_cast<QDialog&>(window);
                       act(dialog,
                           *test::Control<QComboBox>(dialog, QtFormatChooser::kFormatTagList),
                           *test::Control<QListWidget>(dialog, QtFormatChooser::kFormatList),
                           *test::Control<QDialogButtonBox>(dialog));
                     });
    return result;
  }

  static QStringList Items(const QComboBox& box) {
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
      items << box.itemText(i);
    return items;
  }

  QtFormatChooser chooser_{MakeCodecAcm()};
};

TEST_F(FormatChooserQtTest, OkReturnsTheChosenRecordAndItsTexts) {
  FormatChooseRecord record;
  record.title = "Select WAV output format";
  record.enumFormat = WaveFormat::MakePcm(44100, 2, 16);
  QString title;
  QStringList tags;
  const int result =
      Choose(record, [&](QDialog& d, QComboBox& t, QListWidget& f, QDialogButtonBox& b) {
        title = d.windowTitle();
        tags = Items(t);
        t.setCurrentText("IMA ADPCM");
        // Selecting a tag has to refill the format list before setCurrentText returns, since the
        // list is read right after it with no events run in between.
        ASSERT_EQ(1, f.count());
        b.button(QDialogButtonBox::Ok)->click();
      });
  ASSERT_EQ(FormatChooser::kChosen, result);
  EXPECT_EQ("Select WAV output format", title);
  EXPECT_EQ((QStringList{"PCM", "IEEE Float", "A-Law", "u-Law", "IMA ADPCM", "MS ADPCM", "GSM 6.10",
                         "MPEG Layer-3"}),
            tags);
  // Compares just the bytes the serialized record has; what follows them in the buffer is not
  // checked.
  const auto ima = CodecFormats::Record({OutputCodec::ImaAdpcm, 44100, 2}).Serialize();
  EXPECT_TRUE(std::equal(ima.begin(), ima.end(), record.buffer.begin()));
  EXPECT_STREQ("IMA ADPCM", record.formatTag.data());
  EXPECT_STREQ("44.1 kHz 4 Bit Stereo", record.format.data());
}

TEST_F(FormatChooserQtTest, CancelAnswersNonzero) {
  FormatChooseRecord record;
  record.enumFormat = WaveFormat::MakePcm(8000, 1, 16);
  EXPECT_NE(FormatChooser::kChosen,
            Choose(record, [](QDialog&, QComboBox&, QListWidget&, QDialogButtonBox& b) {
              b.button(QDialogButtonBox::Cancel)->click();
            }));
}

TEST_F(FormatChooserQtTest, ListsOnlyWhatTheCaptureConvertsInto) {
  FormatChooseRecord record;
  record.enumFormat = WaveFormat::MakePcm(22050, 1, 16);
  QStringList mp3, gsm;
  // The answer is ignored here: the callback collects both lists and then rejects the dialog.
  Choose(record, [&](QDialog& d, QComboBox& t, QListWidget& f, QDialogButtonBox&) {
    t.setCurrentText("MPEG Layer-3");
    for (int i = 0; i < f.count(); ++i)
      mp3 << f.item(i)->text();
    t.setCurrentText("GSM 6.10");
    for (int i = 0; i < f.count(); ++i)
      gsm << f.item(i)->text();
    d.reject();
  });
  // 22050 Hz is an MPEG-2 rate, whose Layer III table has 14 bit rates: 8 to 64 in steps of 8
  // without the repeat at higher ones, then 80 to 160 in steps of 16.
  EXPECT_EQ(14, mp3.size()); // 8 to 160 kbit/s, as MPEG-2 allows
  for (const auto& text : mp3)
    EXPECT_TRUE(text.endsWith(" kBit/s 22.05 kHz Mono")) << text.toStdString();
  // GSM is offered at 8 kHz although the capture runs at 22.05 kHz, so the list holds formats
  // reached by a rate change too.
  EXPECT_EQ(QStringList{"8 kHz Mono"}, gsm);

  // A rate MP3 does not have offers no MP3; a capture nothing converts from opens no dialog.
  const auto choices = MakeCodecAcm()->Conversions(WaveFormat::MakePcm(96000, 2, 16));
  // Asks the conversions directly, without a dialog; none_of would also pass on an empty list.
  EXPECT_TRUE(std::none_of(choices.begin(), choices.end(),
                           [](const AcmFormatChoice& c) { return c.formatTag == "MPEG Layer-3"; }));
  // Calls the chooser itself instead of the helper, as no window appears for a callback to act on.
  // A GSM record as the capture's format gives kCancelled at once.
  record.enumFormat = CodecFormats::Record({OutputCodec::Gsm, 8000, 1});
  EXPECT_EQ(FormatChooser::kCancelled, chooser_.Choose(record));
}

} // namespace
} // namespace corbelle::platform
