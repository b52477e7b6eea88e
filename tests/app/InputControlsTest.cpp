// The input controls of the main window on the offscreen platform: the device list, the line
// list, the volume slider and its percent label, over a fake mixer.
#include "MainWindowFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

namespace corbelle::testing {
namespace {

using platform::FakeMixer;
using platform::Mixer;
using Values = std::vector<std::uint32_t>;

// Drives the input frame through its widgets and checks both what they show and what reaches the
// fake card's stored values. A device pick fills the line list, and the selected line's volume
// then sets the slider and its percent label. In the other direction, a line pick writes the mux
// and a slider move writes that line's volume. Device 1 carries three lines, while device 0 has
// none unless a derived fixture adds them before the window is made.
class InputControls : public MainWindowFixture {
protected:
  void BeforeTheWindow() override {
    auto& card = mixer_->Topology(1);
    card.AddSource("Microphone", Mixer::kSrcMicrophone);
    card.AddSource("Line In", Mixer::kSrcLine);
    card.AddSource("CD Audio", Mixer::kSrcCompactDisc);
    card.Values(card.MuxId()) = {0, 1, 0}; // line 1
    // The channels differ widely, so a write that merely evened them out would show up in the
    // checks.
    card.Values(card.VolumeId(1)) = {40000, 7};
    card.Values(card.VolumeId(2)) = {1000, 1000};
  }

  QComboBox* Devices() { return Control<QComboBox>("cboDev"); }
  QComboBox* Lines() { return Control<QComboBox>("cboRecLine"); }
  QSlider* Slider() { return Control<QSlider>("sldVol"); }
  QString Percent() { return Control<QLabel>("lblVolPer")->text(); }
  // As the user picks an entry: the list shows it, then raises its click.
  void Pick(QComboBox* list, int index) {
    list->setCurrentIndex(index);
    // Qt raises activated only for a user's choice, not for setCurrentIndex, so it has to be
    // emitted by hand.
    emit list->activated(index);
  }
  QStringList Items(QComboBox* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
      items << list->itemText(i);
    return items;
  }
  std::vector<std::string> Warnings() const {
    std::vector<std::string> texts;
    for (const auto& shown : boxes_->Log())
      texts.push_back(shown.text);
    return texts;
  }
  // Returns a reference to the card's own values: a test can preset the state through it before
  // picking the device, or read what the window wrote.
  Values& Mux() { return mixer_->Topology(1).Values(mixer_->Topology(1).MuxId()); }
  Values& Volume(std::uint32_t line) {
    return mixer_->Topology(1).Values(mixer_->Topology(1).VolumeId(line));
  }
};

TEST_F(InputControls, PercentLabelCutsTheSlidersShareOfItsMaximum) {
  EXPECT_EQ(Slider()->value(), 0) << "the first device has no lines";
  EXPECT_EQ(Percent(), "0%") << "the label agrees with the slider from the start";
  // The share is cut, not rounded: 656 * 100 / 65535 is just over 1 and gives 1%, while 655 falls
  // just short and gives 0%.
  const std::pair<int, const char*> cases[] = {
      {65535, "100%"}, {32768, "50%"}, {656, "1%"}, {655, "0%"}, {0, "0%"}};
  for (const auto& [position, text] : cases) {
    // QSlider signals only a changed value, so the slider first leaves the position under test;
    // otherwise the label would not be computed anew.
    Slider()->setValue(position == 0 ? 1 : 0); // a change either way
    Slider()->setValue(position);
    EXPECT_EQ(Percent(), text) << position;
  }
}

TEST_F(InputControls, ChoosingADeviceListsItsLinesAndShowsTheSelectedLinesVolume) {
  Pick(Devices(), 1);
  EXPECT_EQ(Items(Lines()), (QStringList{"Microphone", "Line In", "CD Audio"}));
  EXPECT_EQ(Lines()->currentIndex(), 1);
  EXPECT_EQ(Slider()->value(), 40000);
  EXPECT_EQ(Percent(), "61%");
  EXPECT_EQ(Volume(1), (Values{40000, 7})) << "choosing a line writes nothing";
  EXPECT_EQ(Mux(), (Values{0, 1, 0}));
  EXPECT_TRUE(Warnings().empty());

  Pick(Lines(), 2);
  EXPECT_EQ(Mux(), (Values{1, 0, 0}));
  EXPECT_EQ(Slider()->value(), 1000);
  EXPECT_EQ(Percent(), "1%");
  // Both channels stood at 1000, so equal shares put both at 32768.
  Slider()->setValue(32768);
  EXPECT_EQ(Volume(2), (Values{32768, 32768}));
  EXPECT_EQ(Percent(), "50%");
}

TEST_F(InputControls, ABoostBeyondTheSlidersEndShowsAtItsEndAndStaysUntilTheSliderMoves) {
  Volume(1) = {98302, 49151}; // 150 % and 75 % on a sound server
  Pick(Devices(), 1);
  EXPECT_EQ(Slider()->value(), 65535);
  EXPECT_EQ(Percent(), "100%");
  EXPECT_EQ(Volume(1), (Values{98302, 49151}));
  // The louder channel takes the slider's value and the other follows in proportion: 49151 is half
  // of 98302, so 32768 brings 16384.
  Slider()->setValue(32768);
  EXPECT_EQ(Volume(1), (Values{32768, 16384})) << "the balance kept";
}

TEST_F(InputControls, ALineThatCannotBeSelectedWarnsAndStillShowsAVolume) {
  Pick(Devices(), 1);
  // Set after the device pick, so the lines are already listed and the slider stands at 40000 when
  // the control queries begin to fail.
  mixer_->Fail(FakeMixer::Call::GetLineControls, Mixer::kError, Mixer::kOneControlByType);
  Pick(Lines(), 0);
  EXPECT_EQ(Warnings(), std::vector<std::string>{"Couldn't select mixer line!"});
  // Without control queries the selection reads as the last line, and no volume control is found.
  EXPECT_EQ(Slider()->value(), 0);
  EXPECT_EQ(Percent(), "0%");
}

TEST_F(InputControls, ADeviceWithoutLinesOrThatFailsLeavesSliderAndLabelAlone) {
  Pick(Devices(), 1);
  ASSERT_EQ(Slider()->value(), 40000);
  Pick(Devices(), 0); // a mixer without source lines
  EXPECT_EQ(Lines()->count(), 0);
  EXPECT_EQ(Slider()->value(), 40000);
  EXPECT_EQ(Percent(), "61%");

  mixer_->FailOpen(Mixer::kError);
  Pick(Devices(), 1);
  EXPECT_EQ(Lines()->count(), 0);
  // The whole list is compared, so this also shows that the device without lines raised no
  // warning.
  EXPECT_EQ(Warnings(), std::vector<std::string>{"Couldn't select device!"});
  EXPECT_EQ(Slider()->value(), 40000);
}

TEST_F(InputControls, OpeningTheDeviceListRescansAndKeepsTheChosenDevice) {
  EXPECT_EQ(waveIn_->Scans(), 1) << "the start-up fill scans once";
  Pick(Devices(), 1);
  // The new entry in front moves Second Input from index 1 to 2, so the choice has to follow the
  // device's name, not its position.
  waveIn_->SetNextScan({"USB Microphone", "Fake Input", "Second Input"});
  Devices()->showPopup();
  Devices()->hidePopup();
  EXPECT_EQ(waveIn_->Scans(), 2);
  EXPECT_EQ(Items(Devices()), (QStringList{"USB Microphone", "Fake Input", "Second Input"}));
  EXPECT_EQ(Devices()->currentIndex(), 2);
  EXPECT_EQ(form_->Engine().Input().SelectedDevice(), 2);
  EXPECT_EQ(Lines()->count(), 3) << "the same device keeps its lines";

  waveIn_->SetNextScan({"USB Microphone", "Fake Input"});
  Devices()->showPopup();
  Devices()->hidePopup();
  EXPECT_EQ(Devices()->currentIndex(), -1) << "the chosen device went away";
  EXPECT_EQ(Lines()->count(), 0);
  Control<QLineEdit>("txtFile")->setText(QString::fromStdString(In("take.wav")));
  Control<QPushButton>("cmdDo")->click();
  EXPECT_EQ(Warnings().back(), "No device selected!");
  EXPECT_FALSE(waveIn_->IsOpen());
}

TEST_F(InputControls, WhileRecordingTheLineAndVolumeStillChange) {
  Pick(Devices(), 1);
  Control<QLineEdit>("txtFile")->setText(QString::fromStdString(In("take.wav")));
  Control<QPushButton>("cmdDo")->click();
  ASSERT_TRUE(form_->Engine().Recording().IsRecording());
  // Holds if either the list or its parent widget is disabled.
  EXPECT_FALSE(Devices()->isEnabled() && Devices()->parentWidget()->isEnabled());
  EXPECT_TRUE(Lines()->isEnabled());
  Devices()->showPopup(); // not while recording: no scan
  Devices()->hidePopup();
  EXPECT_EQ(waveIn_->Scans(), 1);
  Pick(Lines(), 0);
  Slider()->setValue(20000);
  EXPECT_EQ(Mux(), (Values{0, 0, 1}));
  EXPECT_EQ(mixer_->Topology(1).Values(mixer_->Topology(1).VolumeId(0)), (Values{20000, 20000}));
  Control<QPushButton>("cmdDo")->click();
}

// A first start, with nothing remembered: the list's first entry is the system's default device.
class FirstStart : public InputControls {
protected:
  // The base fills device 1 first; this adds two lines to device 0, the one selected at start-up.
  void BeforeTheWindow() override {
    InputControls::BeforeTheWindow();
    auto& server = mixer_->Topology(0);
    server.AddSource("Monitor", Mixer::kSrcAuxiliary);
    server.AddSource("Microphone", Mixer::kSrcMicrophone);
    server.Values(server.MuxId()) = {1, 0}; // the default source, the microphone
    server.Values(server.VolumeId(1)) = {52000, 52000};
  }
};

TEST_F(FirstStart, TheDefaultDeviceAndItsLineAreChosenAndTheFirstStartRecords) {
  EXPECT_EQ(Devices()->currentIndex(), 0);
  EXPECT_EQ(form_->Engine().Input().SelectedDevice(), 0);
  EXPECT_EQ(Lines()->currentText(), "Microphone");
  EXPECT_EQ(Slider()->value(), 52000);
  EXPECT_EQ(Percent(), "79%");
  EXPECT_EQ(settings_->Syncs(), 0) << "nothing chosen, nothing remembered";

  Control<QPushButton>("cmdDo")->click();
  // The streamed text is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(Warnings().empty()) << Warnings().front();
  ASSERT_TRUE(form_->Engine().Recording().IsRecording());
  Control<QPushButton>("cmdDo")->click();
  // An absent key and an empty value both pass; a stored device name would not.
  EXPECT_EQ(settings_->Value("Input/Device").value_or(""), "")
      << "the window goes on following the system's default";
}

} // namespace
} // namespace corbelle::testing
