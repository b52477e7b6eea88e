// The output frame's format button, rate list and stereo box, and the rate box's key filter.
#include "MainWindowFixture.h"

#include "app/RateKeyFilter.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace corbelle::testing {
namespace {

constexpr char kTitle[] = "Select WAV output format";

class FormatControls : public MainWindowFixture {
protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    rate_ = Control<QComboBox>("cboSamplerate");
    stereo_ = Control<QCheckBox>("chkStereo");
  }

  // As the user picks an item of the list.
  void ChooseRate(const char* text) {
    const int index = rate_->findText(text);
    ASSERT_GE(index, 0) << text;
    rate_->setCurrentIndex(index);
    emit rate_->activated(index);
  }
  QString FormatText() { return Control<QLineEdit>("txtWAVFmt")->text(); }
  // The rate box as a user types into it: its window active and the keyboard's focus in it,
  // where the list's completion works.
  void FocusRateBox() {
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get())) << "the window did not become active";
    rate_->setFocus();
  }

  QComboBox* rate_ = nullptr;
  QCheckBox* stereo_ = nullptr;
};

TEST_F(FormatControls, ChoosingARateOpensTheChooserAtOnceAndCancelFollowsTheRate) {
  EXPECT_TRUE(formatChooser_->Requests().empty()); // the stereo box set at start-up opened nothing
  formatChooser_->AnswerCancel();
  ChooseRate("22050");
  ASSERT_EQ(1u, formatChooser_->Requests().size());
  EXPECT_EQ(kTitle, formatChooser_->Requests()[0].title);
  EXPECT_EQ(WaveFormat::MakePcm(22050, 2, 16), formatChooser_->Requests()[0].enumFormat);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(form_.get()), formatChooser_->Requests()[0].owner);
  // A format made for 44.1 kHz would be resampled into; the same codec at the new rate is meant.
  EXPECT_EQ("PCM - 22.05 kHz 16 Bit Stereo", FormatText());
  EXPECT_EQ(22050, form_->Engine().Effects().samplerate());
}

// Keys go to the combo box, as the keyboard's do: Qt hands them to its line edit from there.
TEST_F(FormatControls, TypingOverTheSelectedRateTakesDigitsOnlyAndOpensNothing) {
  FocusRateBox();
  rate_->lineEdit()->selectAll();
  QTest::keyClicks(rate_, "12000x");
  EXPECT_EQ("12000", rate_->currentText());
  QTest::keyClicks(rate_, "1a-. ");
  EXPECT_EQ("12000", rate_->currentText().toStdString()) << "a sixth digit and no other characters";
  QTest::keyClick(rate_, Qt::Key_Backspace);
  QTest::keyClicks(rate_, "5x");
  EXPECT_EQ("12005", rate_->currentText().toStdString());
  EXPECT_TRUE(formatChooser_->Requests().empty());
  EXPECT_EQ(44100, form_->Engine().Effects().samplerate()) << "the chain waits for Start";
  EXPECT_EQ("PCM - 12.005 kHz 16 Bit Stereo", FormatText());
}

// Shift+Insert, a middle-click paste and a drop put text in by no key of its own: the same rule
// holds, digits alone and five at most.
TEST_F(FormatControls, PastedTextMeetsTheSameRuleAsTypedText) {
  FocusRateBox();
  rate_->lineEdit()->selectAll();
  QGuiApplication::clipboard()->setText("8000 Hz");
  QTest::keyClick(rate_, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(rate_->currentText(), "44100") << "letters refused";
  QGuiApplication::clipboard()->setText("8000");
  QTest::keyClick(rate_, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(rate_->currentText(), "8000") << "digits taken";
  // What a middle-click paste and a drop hand the box.
  rate_->lineEdit()->end(false);
  for (const char* pasted : {"x", "12", "-1"})
    rate_->lineEdit()->insert(pasted);
  EXPECT_EQ(rate_->currentText(), "8000") << "a sixth digit, a letter and a sign refused";
  rate_->lineEdit()->insert("1");
  EXPECT_EQ(rate_->currentText(), "80001");
}

TEST_F(FormatControls, ATypedDigitIsNotCompletedToARateOfTheList) {
  FocusRateBox();
  for (const char* typed : {"1", "2", "8"}) {
    rate_->lineEdit()->selectAll();
    QTest::keyClicks(rate_, typed);
    EXPECT_EQ(typed, rate_->currentText());
  }
}

TEST_F(FormatControls, StereoBoxChoosesForTheNewChannelsAndTakesTheChoice) {
  platform::AcmFormatChoice mono{"PCM", "44.1 kHz 8 Bit Mono", WaveFormat::MakePcm(44100, 1, 8)};
  formatChooser_->AnswerWith(mono);
  stereo_->click();
  ASSERT_EQ(1u, formatChooser_->Requests().size());
  EXPECT_EQ(WaveFormat::MakePcm(44100, 1, 16), formatChooser_->Requests()[0].enumFormat);
  EXPECT_EQ("PCM - 44.1 kHz 8 Bit Mono", FormatText());
  EXPECT_EQ(1, form_->Engine().Effects().Channels());

  // The format button asks again for what the controls hold now.
  formatChooser_->AnswerCancel();
  Control<QPushButton>("cmdSelFmt")->click();
  ASSERT_EQ(2u, formatChooser_->Requests().size());
  EXPECT_EQ(WaveFormat::MakePcm(44100, 1, 16), formatChooser_->Requests()[1].enumFormat);
  EXPECT_EQ("PCM - 44.1 kHz 8 Bit Mono", FormatText());
}

// Only plain 16-bit PCM converts here: an 8-bit format has no form for the new rate.
TEST_F(FormatControls, AFormatWithNoneForTheNewRateSaysSoBeforeStartAndStartSaysWhy) {
  formatChooser_->AnswerWith({"PCM", "44.1 kHz 8 Bit Stereo", WaveFormat::MakePcm(44100, 2, 8)});
  Control<QPushButton>("cmdSelFmt")->click();
  formatChooser_->AnswerCancel();
  ChooseRate("22050");
  EXPECT_EQ("PCM - 44.1 kHz 8 Bit Stereo: cannot be made from 22.05 kHz Stereo", FormatText());

  auto* devices = Control<QComboBox>("cboDev");
  devices->setCurrentIndex(0);
  emit devices->activated(0);
  Control<QLineEdit>("txtFile")->setText(QString::fromStdString(In("take.wav")));
  Control<QPushButton>("cmdDo")->click();
  EXPECT_FALSE(form_->Engine().Recording().IsRecording());
  ASSERT_FALSE(boxes_->Log().empty());
  EXPECT_EQ("Could not init the encoder! The output format PCM - 44.1 kHz 8 Bit Stereo cannot be "
            "made from 22.05 kHz Stereo; choose another output format.",
            boxes_->Log().back().text);
}

TEST_F(FormatControls, ARateThatIsNoRateWarnsAndOpensNoChooser) {
  for (const char* text : {"", "0", "99999"}) {
    rate_->setEditText(text);
    Control<QPushButton>("cmdSelFmt")->click();
    stereo_->click();
  }
  EXPECT_TRUE(formatChooser_->Requests().empty());
  ASSERT_EQ(6u, boxes_->Log().size());
  for (const auto& shown : boxes_->Log())
    EXPECT_EQ("Invalid sample rate!", shown.text);
  EXPECT_EQ(44100, form_->Engine().Effects().samplerate());
  EXPECT_EQ(1, form_->Engine().Effects().Channels()); // the box clicked three times: mono
}

TEST(RateKeyFilterTest, TakesBackspaceAndUpToFiveDigits) {
  struct Case {
    char16_t key;
    int length;
    std::uint16_t expected;
  };
  const Case cases[] = {
      {u'7', 0, u'7'}, {u'0', 4, u'0'}, {u'9', 5, 0}, // a sixth digit (no selection replaced)
      {8, 5, 8},       {8, 0, 8},                     // backspace always
      {u'a', 0, 0},    {u'-', 1, 0},    {u'.', 2, 0},
      {u' ', 3, 0},    {3, 1, 0},       {22, 1, 0}, // the copy and paste shortcuts
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, RateKeyFilter::Filter(c.key, c.length))
        << static_cast<int>(c.key) << " with " << c.length;
}

} // namespace
} // namespace corbelle::testing
