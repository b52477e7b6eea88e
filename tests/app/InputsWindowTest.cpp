// Record > Inputs: the further inputs of the next takes with their devices, lines and gains,
// separate or mixed, handed to the take and remembered; while a take runs, its gains.
#include "MainWindowFixture.h"

#include "app/StatusPanel.h"
#include "common/WaveFormat.h"
#include "settings/SettingsText.h"
#include "support/WhileModal.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cmath>

namespace corbelle::testing {
namespace {

using platform::Mixer;

// -6 dBFS on the Inputs dialog's bars, in tenths of a dB above -60.
const int kHalfOnBar = static_cast<int>(std::lround((20 * std::log10(0.5) + 60) * 10));

class InputsWindow : public MainWindowFixture {
protected:
  // The second device has a microphone, which the main window records, and a monitor.
  void BeforeTheWindow() override {
    auto& server = mixer_->Topology(1);
    server.AddSource("Microphone", Mixer::kSrcMicrophone);
    server.AddSource("Monitor of Speakers", Mixer::kSrcAnalog);
    server.Values(server.MuxId()) = {0, 1}; // the microphone
    // The further inputs' capture sees the same device.
    auto& further = furtherMixer_->Topology(1);
    further.AddSource("Microphone", Mixer::kSrcMicrophone);
    further.AddSource("Monitor of Speakers", Mixer::kSrcAnalog);
    further.Values(further.MuxId()) = {0, 1};
  }
  void NextRun() {
    form_.reset();
    form_ = std::make_unique<Form1>(MakeServices());
  }
  void Pick(QComboBox* list, int index) {
    list->setCurrentIndex(index);
    emit list->activated(index);
  }
  // Record > Inputs with body run on the open dialog, which body closes.
  void InInputs(const std::function<void(QWidget&)>& body) {
    test::WhileModal([this] { form_->findChild<QAction*>("mnuInputs")->trigger(); }, body);
  }
  static void Press(QWidget& dialog, QDialogButtonBox::StandardButton button) {
    test::Control<QDialogButtonBox>(dialog)->button(button)->click();
  }
  template <typename W> static W* Find(QWidget& dialog, const QString& name) {
    return test::Control<W>(dialog, name);
  }
  // Runs the events, the window's and the dialog's ticks among them, until shown() holds; false
  // after a time no tick takes even on a loaded machine.
  static bool Ticked(const std::function<bool()>& shown) { return QTest::qWaitFor(shown, 5000); }
  std::string LastWarning() const { return boxes_->Log().empty() ? "" : boxes_->Log().back().text; }
  std::vector<std::uint32_t>& Mux() {
    return mixer_->Topology(1).Values(mixer_->Topology(1).MuxId());
  }
};

// Two further inputs: the main window's device at its monitor, then the first device, which has
// no lines; mixed. The window hands them to the take and has them after a restart, and the
// dialog shows them again as they were chosen.
TEST_F(InputsWindow, TheChoiceReachesTheTakeAndIsRemembered) {
  Pick(Control<QComboBox>("cboDev"), 1);
  InInputs([&](QWidget& dialog) {
    EXPECT_EQ(Find<QLabel>(dialog, "lblInputDevice1")->text(), "Second Input");
    EXPECT_EQ(Find<QLabel>(dialog, "lblInputLine1")->text(), "Microphone");
    EXPECT_FALSE(Find<QComboBox>(dialog, "cboInputDevice2")->isVisibleTo(&dialog));
    Find<QPushButton>(dialog, "cmdAddInput")->click();
    // A new input is the first's device at a line the first does not record.
    EXPECT_EQ(Find<QComboBox>(dialog, "cboInputDevice2")->currentText(), "Second Input");
    EXPECT_EQ(Find<QComboBox>(dialog, "cboInputLine2")->currentText(), "Monitor of Speakers");
    Find<QDoubleSpinBox>(dialog, "spnInputGain2")->setValue(-6.5);
    Find<QPushButton>(dialog, "cmdAddInput")->click();
    Pick(Find<QComboBox>(dialog, "cboInputDevice3"), 0);
    EXPECT_EQ(Find<QComboBox>(dialog, "cboInputLine3")->count(), 0);
    Find<QDoubleSpinBox>(dialog, "spnInputGain3")->setValue(12);
    Find<QRadioButton>(dialog, "optMixed")->click();
    Press(dialog, QDialogButtonBox::Ok);
  });
  // Reading the first device's lines left the main window's device and line as they were.
  EXPECT_EQ(form_->Engine().Input().SelectedDevice(), 1);
  EXPECT_EQ(Mux(), (std::vector<std::uint32_t>{0, 1}));

  const std::vector<TakeInput> also = {{"", "Monitor of Speakers", -6.5}, {"Fake Input", "", 12}};
  const auto check = [&] {
    EXPECT_EQ(form_->ControlsChoice().also, also);
    EXPECT_TRUE(form_->ControlsChoice().mix);
  };
  check();
  NextRun();
  check();

  // Shown as chosen; a removed input takes the ones after it up, and Cancel keeps the choice.
  InInputs([&](QWidget& dialog) {
    EXPECT_EQ(Find<QComboBox>(dialog, "cboInputLine2")->currentText(), "Monitor of Speakers");
    EXPECT_EQ(Find<QDoubleSpinBox>(dialog, "spnInputGain2")->value(), -6.5);
    EXPECT_EQ(Find<QComboBox>(dialog, "cboInputDevice3")->currentText(), "Fake Input");
    EXPECT_TRUE(Find<QRadioButton>(dialog, "optMixed")->isChecked());
    Find<QPushButton>(dialog, "cmdRemoveInput2")->click();
    EXPECT_EQ(Find<QComboBox>(dialog, "cboInputDevice2")->currentText(), "Fake Input");
    EXPECT_EQ(Find<QDoubleSpinBox>(dialog, "spnInputGain2")->value(), 12);
    EXPECT_FALSE(Find<QComboBox>(dialog, "cboInputDevice3")->isVisibleTo(&dialog));
    Press(dialog, QDialogButtonBox::Cancel);
  });
  check();
}

// While no take runs each input has a meter of its own, its bar at the input's gain; an input
// that is not there has its bar greyed, saying why.
TEST_F(InputsWindow, IdleEachInputIsMeteredOnItsOwnAtItsGain) {
  Pick(Control<QComboBox>("cboDev"), 1);
  InInputs([&](QWidget& dialog) {
    Find<QPushButton>(dialog, "cmdAddInput")->click();
    // The new input's meter is the capture made last.
    furtherWaveIns_.back()->Fill(1, std::vector<std::int16_t>(5120, 16384));
    windows_->Pump();
    auto* monitor = Find<QProgressBar>(dialog, "barInputLevel2");
    EXPECT_TRUE(Ticked([&] { return monitor->value() == kHalfOnBar; })) << monitor->value();
    Find<QDoubleSpinBox>(dialog, "spnInputGain2")->setValue(-20);
    EXPECT_TRUE(Ticked([&] { return monitor->value() == kHalfOnBar - 200; })) << monitor->value();
    auto* first = Find<QProgressBar>(dialog, "barInputLevel1");
    EXPECT_TRUE(first->isEnabled());
    EXPECT_EQ(first->value(), 0);
    Press(dialog, QDialogButtonBox::Cancel);
  });

  settings_->SetValue("Inputs/Count", "1");
  settings_->SetValue("Inputs/2/Device", "Gone");
  NextRun();
  InInputs([&](QWidget& dialog) {
    EXPECT_EQ(Find<QComboBox>(dialog, "cboInputDevice2")->currentText(), "Gone");
    auto* gone = Find<QProgressBar>(dialog, "barInputLevel2");
    EXPECT_TRUE(Ticked([&] { return !gone->isEnabled(); }));
    EXPECT_EQ(gone->toolTip(), "The input \"Gone\" was not found");
    Press(dialog, QDialogButtonBox::Cancel);
  });
}

// A take of the microphone and the monitor, separate: a file of four channels. The status bar
// names both inputs; in the dialog the bars show each input's level at its gain, and a gain moved
// reaches the take at once, the monitor's channels 20 dB down past the ramp and the microphone's
// as they were. The next take has the window's two channels again.
TEST_F(InputsWindow, ATakeOfTwoInputsIsNamedAndTakesAGainAtOnce) {
  form_->show();
  Control<QLineEdit>("txtFile")->setText(QString::fromStdString(In("two.wav")));
  Pick(Control<QComboBox>("cboDev"), 1);
  InInputs([&](QWidget& dialog) {
    Find<QPushButton>(dialog, "cmdAddInput")->click();
    Press(dialog, QDialogButtonBox::Ok);
  });
  Control<QPushButton>("cmdDo")->click();
  RecordingController& recording = form_->Engine().Recording();
  ASSERT_TRUE(recording.IsRecording()) << LastWarning();
  const std::vector<std::int16_t> half(5120, 16384);
  DeliverBoth(1, half, half);
  auto* take = Control<StatusPanel>("sbarTake");
  EXPECT_TRUE(Ticked([&] {
    return take->FullText().startsWith("Microphone + Monitor of Speakers");
  })) << take->FullText().toStdString();

  InInputs([&](QWidget& dialog) {
    EXPECT_FALSE(Find<QComboBox>(dialog, "cboInputDevice2")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(dialog, "cmdAddInput")->isEnabled());
    auto* monitor = Find<QProgressBar>(dialog, "barInputLevel2");
    EXPECT_TRUE(Ticked([&] { return monitor->value() == kHalfOnBar; })) << monitor->value();
    Find<QDoubleSpinBox>(dialog, "spnInputGain2")->setValue(-20);
    EXPECT_TRUE(Ticked([&] { return monitor->value() == kHalfOnBar - 200; })) << monitor->value();
    EXPECT_EQ(Find<QProgressBar>(dialog, "barInputLevel1")->value(), kHalfOnBar);
    Press(dialog, QDialogButtonBox::Ok);
  });
  for (int block = 0; block < 3; ++block)
    DeliverBoth(1, half, half);
  const std::vector<float> peaks = recording.ChannelPeaks();
  ASSERT_EQ(peaks.size(), 4u);
  EXPECT_NEAR(peaks[0], 0.5, 1e-4);
  EXPECT_NEAR(peaks[1], 0.5, 1e-4);
  EXPECT_NEAR(peaks[2], 0.05, 1e-4);
  EXPECT_NEAR(peaks[3], 0.05, 1e-4);
  EXPECT_EQ(form_->ControlsChoice().also.at(0).gainDb, -20) << "the next take has it too";

  Control<QPushButton>("cmdDo")->click();
  ASSERT_EQ(recording.State(), RecordingState::Idle);
  const std::vector<std::uint8_t> file = ReadFile(In("two.wav"));
  ASSERT_GT(file.size(), 24u);
  EXPECT_EQ(file[22], 4) << "the file's channels";
  for (const auto& record : {form_->Engine().Output().FormatRecord(),
                             *SettingsText::ToBytes(settings_->Synced().at("Output/Format"))})
    if (!record.empty()) {
      EXPECT_EQ(WaveFormat::Parse(record)->channels, 2);
    }
}

} // namespace
} // namespace corbelle::testing
