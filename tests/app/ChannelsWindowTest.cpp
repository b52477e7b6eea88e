// Record > Channels: the count and the device's channels the next takes record, in step with the
// stereo box, named on the level bars, handed to the take and remembered.
#include "MainWindowFixture.h"

#include "common/WavSampleRecord.h"
#include "platform/desktop/canvas/PictureBox.h"
#include "support/RunEventsUntil.h"
#include "support/WhileModal.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>
#include <cstring>

namespace corbelle::testing {
namespace {

// Long enough for the display's ticks on a loaded machine; a wait ends as soon as the picture
// shows.
constexpr int kWaitMs = 5000;

class ChannelsWindow : public MainWindowFixture {
protected:
  // The program ends and starts again with what it remembered.
  void NextRun() {
    form_.reset();
    form_ = std::make_unique<Form1>(MakeServices());
  }
  // Record > Channels as the user fills it: the count, then for each take channel the entry of
  // its box at that index; OK.
  void ChooseChannels(int count, const std::vector<int>& entries) {
    test::WhileModal(
        [this] { form_->findChild<QAction*>("mnuChannels")->trigger(); },
        [&](QWidget& dialog) {
          test::Control<QSpinBox>(dialog, "spnChannels")->setValue(count);
          for (std::size_t i = 0; i < entries.size(); ++i)
            test::Control<QComboBox>(dialog, QString("cboPick%1").arg(i + 1))
                ->setCurrentIndex(entries[i]);
          test::Control<QDialogButtonBox>(dialog)->button(QDialogButtonBox::Ok)->click();
        });
  }
  // The names the Channels dialog offers for the selected device.
  std::vector<std::string> Offered() {
    return RememberedChannels::Offered(form_->Engine().Input().ChannelNames());
  }
  QString ToolTip(const char* name) { return Control(name)->toolTip(); }
  QCheckBox* Stereo() { return Control<QCheckBox>("chkStereo"); }
};

TEST_F(ChannelsWindow, TheChoiceReachesTheTakeShowsOnTheBarsAndIsRemembered) {
  const std::vector<std::string> offered = Offered();
  ASSERT_GE(offered.size(), 2u);
  // Take channels 1 to 4 record the device's last, first, last, first: channels by number, with
  // no server positions, go left and right by turns.
  const auto last = static_cast<int>(offered.size()) - 1;
  ChooseChannels(4, {last, 0, last, 0});
  const auto lastChannel = static_cast<std::int16_t>(last + 1);
  const std::vector<std::int16_t> pick = {lastChannel, 1, lastChannel, 1};
  const QString lastName = QString::fromStdString(offered.back());
  const QString firstName = QString::fromStdString(offered.front());

  const auto check = [&] {
    EXPECT_EQ(form_->ControlsChoice().channels, 4);
    EXPECT_EQ(form_->ControlsChoice().pick, pick);
    EXPECT_TRUE(Stereo()->isChecked());
    EXPECT_EQ(Stereo()->text(), "4 channels");
    EXPECT_EQ(ToolTip("chkStereo"),
              "4 channels: " + lastName + ", " + firstName + ", " + lastName + ", " + firstName);
    EXPECT_EQ(ToolTip("picVUL"), "Left bar: " + lastName + ", " + lastName);
    EXPECT_EQ(ToolTip("picVUR"), "Right bar: " + firstName + ", " + firstName);
  };
  check();
  // A new count asks the chooser for a format of as many channels, as the stereo box does.
  ASSERT_FALSE(formatChooser_->Requests().empty());
  EXPECT_EQ(formatChooser_->Requests().back().enumFormat.channels, 4);

  NextRun();
  check();

  // The stereo box steps down to mono from the channel picked first, and up to stereo from it.
  Stereo()->click();
  EXPECT_EQ(form_->ControlsChoice().channels, 1);
  EXPECT_EQ(form_->ControlsChoice().pick, std::vector<std::int16_t>{lastChannel});
  EXPECT_EQ(Stereo()->text(), "stereo");
  Stereo()->click();
  EXPECT_EQ(form_->ControlsChoice().channels, 2);
  EXPECT_EQ(form_->ControlsChoice().pick,
            (std::vector<std::int16_t>{
                lastChannel, static_cast<std::int16_t>(lastChannel % offered.size() + 1)}));
  EXPECT_EQ(ToolTip("picVUR"), QString::fromStdString("Right bar: " + offered.front()));
}

// The dialog opens on the choice there is, and Cancel keeps it; while a take records the entry
// is off, as the output frame is.
TEST_F(ChannelsWindow, CancelKeepsTheChoiceAndRecordingLocksIt) {
  ChooseChannels(3, {0, 1, 0});
  test::WhileModal(
      [this] { form_->findChild<QAction*>("mnuChannels")->trigger(); },
      [](QWidget& dialog) {
        auto* count = test::Control<QSpinBox>(dialog, "spnChannels");
        EXPECT_EQ(count->value(), 3);
        EXPECT_EQ(test::Control<QComboBox>(dialog, "cboPick2")->currentIndex(), 1);
        EXPECT_FALSE(test::Control<QComboBox>(dialog, "cboPick4")->isVisibleTo(&dialog));
        count->setValue(8);
        EXPECT_TRUE(test::Control<QComboBox>(dialog, "cboPick8")->isVisibleTo(&dialog));
        test::Control<QDialogButtonBox>(dialog)->button(QDialogButtonBox::Cancel)->click();
      });
  EXPECT_EQ(form_->ControlsChoice().channels, 3);
  EXPECT_EQ(form_->ControlsChoice().pick, (std::vector<std::int16_t>{1, 2, 1}));

  ChooseChannels(2, {0, 1});
  EXPECT_TRUE(form_->ControlsChoice().pick.empty()) << "the first two in order are no pick";
  Control<QComboBox>("cboDev")->setCurrentIndex(0);
  emit Control<QComboBox>("cboDev")->activated(0);
  Control<QPushButton>("cmdDo")->click();
  ASSERT_TRUE(form_->Engine().Recording().IsRecording());
  EXPECT_FALSE(form_->findChild<QAction*>("mnuChannels")->isEnabled());
  Control<QPushButton>("cmdDo")->click();
  EXPECT_TRUE(form_->findChild<QAction*>("mnuChannels")->isEnabled());
}

// A device of four channels: a take of all four shows, on the left bar, the louder of channels 1
// and 3 and on the right the louder of 2 and 4 (numbered channels go left and right by turns).
class FourChannelDevice : public ChannelsWindow {
protected:
  void BeforeTheWindow() override { waveIn_->SetChannels(4); }
};

TEST_F(FourChannelDevice, TheBarsShowTheLoudestOfEachSide) {
  form_->show(); // the display ticks once the window is shown
  ChooseChannels(4, {0, 1, 2, 3});
  Control<QPushButton>("cmdDo")->click();
  ASSERT_TRUE(form_->Engine().Recording().IsRecording());
  EXPECT_EQ(form_->windowTitle(),
            "Recording 4 channels: Channel 1, Channel 2, Channel 3, Channel 4 - Corbelle");
  // Channels at 0.25, 0.5, 0.75 and 0.125 of full scale.
  const std::vector<std::int16_t> frame = {8192, 16384, 24576, 4096};
  std::vector<std::int16_t> block;
  for (int i = 0; i < 4096; ++i)
    block.insert(block.end(), frame.begin(), frame.end());
  auto* left = Control<platform::PictureBox>("picVUL");
  auto* right = Control<platform::PictureBox>("picVUR");
  // Bars of 0.75 and 0.5 of the boxes' 246 pixels: 184 (184.5 to even) and 123.
  const auto reaches = [](const platform::PictureBox* bar, int end) {
    return bar->Pixel(end - 1, 4) != bar->BackColor() && bar->Pixel(end, 4) == bar->BackColor();
  };
  Deliver(1, block);
  // The display shows the last block at every tick; three ticks fill the bars' smoothing.
  EXPECT_TRUE(test::RunEventsUntil([&] { return reaches(left, 184); }, kWaitMs))
      << "the left bar does not show channel 3's 0.75";
  EXPECT_TRUE(test::RunEventsUntil([&] { return reaches(right, 123); }, kWaitMs))
      << "the right bar does not show channel 2's 0.5";
  EXPECT_EQ(ToolTip("picVUL"), "Left bar: Channel 1, Channel 3");
  Control<QPushButton>("cmdDo")->click();
}

// The samples of a take at that depth, each v at full scale 1.0, as the device gives them.
std::vector<std::byte> DeviceBytes(SampleFormat format, const std::vector<float>& values) {
  std::vector<std::byte> bytes;
  for (const float v : values) {
    std::uint32_t word = 0;
    if (format == SampleFormat::F32)
      std::memcpy(&word, &v, sizeof word);
    else
      word = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v * 8388608.0f)));
    for (int b = 0; b < 4; ++b)
      bytes.push_back(static_cast<std::byte>((word >> (8 * b)) & 0xff));
  }
  return bytes;
}

// A float take and a 24-bit one, a 0.5 and a 0.1 channel lifted 12 dB by the amplifier: the left
// bar passes full scale and shows over, the right one (about 0.4) does not. The effects never
// clip a wide take; a 24-bit file is clipped only where it is written.
TEST_F(ChannelsWindow, AWideTakePastFullScaleShowsOver) {
  constexpr Color kOver = Rgb(255, 0, 255);
  form_->show(); // the display ticks once the window is shown
  Control<QComboBox>("cboDev")->setCurrentIndex(0);
  emit Control<QComboBox>("cboDev")->activated(0);
  form_->Engine().Effects().SetAmplifyDB(12);
  Control<QCheckBox>("chkFX2")->click();
  for (const SampleFormat format : {SampleFormat::F32, SampleFormat::S24In3}) {
    SCOPED_TRACE(format == SampleFormat::F32 ? "float" : "24 bits");
    formatChooser_->AnswerWith({"PCM", "44.1 kHz Stereo", WavSampleRecord::Make(format, 44100, 2)});
    Control<QPushButton>("cmdSelFmt")->click();
    Control<QPushButton>("cmdDo")->click();
    ASSERT_TRUE(form_->Engine().Recording().IsRecording());
    std::vector<float> block;
    for (int i = 0; i < 1024; ++i)
      block.insert(block.end(), {0.5f, 0.1f});
    waveIn_->Fill(1, DeviceBytes(format, block));
    windows_->Pump();
    auto* left = Control<platform::PictureBox>("picVUL");
    auto* right = Control<platform::PictureBox>("picVUR");
    ASSERT_TRUE(
        test::RunEventsUntil([&] { return left->Pixel(left->Width() - 1, 4) == kOver; }, kWaitMs))
        << "the left bar does not show over";
    EXPECT_NE(right->Pixel(right->Width() - 1, 4), kOver);
    EXPECT_NE(right->Pixel(90, 4), right->BackColor()) << "the right bar shows no level";
    Control<QPushButton>("cmdDo")->click();
    // A take that ended has no level, nor an over.
    EXPECT_TRUE(test::RunEventsUntil(
        [&] { return left->Pixel(left->Width() - 1, 4) == left->BackColor(); }, kWaitMs))
        << "the over stays after the take";
  }
}

} // namespace
} // namespace corbelle::testing
