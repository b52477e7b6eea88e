// Record > Inputs: the further inputs of the next takes with their devices, lines and gains,
// separate or mixed, handed to the take and remembered; while a take runs, its gains.
#include "MainWindowFixture.h"

#include "support/WhileModal.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace corbelle::testing {
namespace {

using platform::Mixer;

class InputsWindow : public MainWindowFixture {
protected:
  // The second device has a microphone, which the main window records, and a monitor.
  void BeforeTheWindow() override {
    auto& server = mixer_->Topology(1);
    server.AddSource("Microphone", Mixer::kSrcMicrophone);
    server.AddSource("Monitor of Speakers", Mixer::kSrcAnalog);
    server.Values(server.MuxId()) = {0, 1}; // the microphone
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
  template <typename W> static W* In(QWidget& dialog, const QString& name) {
    return test::Control<W>(dialog, name);
  }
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
    EXPECT_EQ(In<QLabel>(dialog, "lblInputDevice1")->text(), "Second Input");
    EXPECT_EQ(In<QLabel>(dialog, "lblInputLine1")->text(), "Microphone");
    EXPECT_FALSE(In<QComboBox>(dialog, "cboInputDevice2")->isVisibleTo(&dialog));
    In<QPushButton>(dialog, "cmdAddInput")->click();
    // A new input is the first's device at a line the first does not record.
    EXPECT_EQ(In<QComboBox>(dialog, "cboInputDevice2")->currentText(), "Second Input");
    EXPECT_EQ(In<QComboBox>(dialog, "cboInputLine2")->currentText(), "Monitor of Speakers");
    In<QDoubleSpinBox>(dialog, "spnInputGain2")->setValue(-6.5);
    In<QPushButton>(dialog, "cmdAddInput")->click();
    Pick(In<QComboBox>(dialog, "cboInputDevice3"), 0);
    EXPECT_EQ(In<QComboBox>(dialog, "cboInputLine3")->count(), 0);
    In<QDoubleSpinBox>(dialog, "spnInputGain3")->setValue(12);
    In<QRadioButton>(dialog, "optMixed")->click();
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
    EXPECT_EQ(In<QComboBox>(dialog, "cboInputLine2")->currentText(), "Monitor of Speakers");
    EXPECT_EQ(In<QDoubleSpinBox>(dialog, "spnInputGain2")->value(), -6.5);
    EXPECT_EQ(In<QComboBox>(dialog, "cboInputDevice3")->currentText(), "Fake Input");
    EXPECT_TRUE(In<QRadioButton>(dialog, "optMixed")->isChecked());
    In<QPushButton>(dialog, "cmdRemoveInput2")->click();
    EXPECT_EQ(In<QComboBox>(dialog, "cboInputDevice2")->currentText(), "Fake Input");
    EXPECT_EQ(In<QDoubleSpinBox>(dialog, "spnInputGain2")->value(), 12);
    EXPECT_FALSE(In<QComboBox>(dialog, "cboInputDevice3")->isVisibleTo(&dialog));
    Press(dialog, QDialogButtonBox::Cancel);
  });
  check();
}

} // namespace
} // namespace corbelle::testing
