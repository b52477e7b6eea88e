// "Keep the last seconds before Start": the idle window listens to the chosen device, says so and
// shows its levels; Start writes the kept frames first and goes on without a gap.
#include "MainWindowFixture.h"

#include "platform/desktop/canvas/PictureBox.h"
#include "support/WhileModal.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdint>
#include <vector>

namespace corbelle::testing {
namespace {

constexpr int kBlockFrames = 2560; // a stereo block of the fake device at the window's 44.1 kHz

class KeepBeforeStart : public MainWindowFixture {
protected:
  void SetOption(bool on, double seconds = 0.1) {
    test::WhileModal([this] { form_->findChild<QAction*>("mnuRecordingOptions")->trigger(); },
                     [=](QWidget& dialog) {
                       test::Control<QCheckBox>(dialog, "chkKeepBefore")->setChecked(on);
                       test::Control<QDoubleSpinBox>(dialog, "spnKeepBefore")->setValue(seconds);
                       static_cast<QDialog&>(dialog).accept();
                     });
  }
  void Pick(int device) {
    auto* box = Control<QComboBox>("cboDev");
    box->setCurrentIndex(device);
    emit box->activated(device);
  }
  // A stereo block whose left samples count the frames delivered so far, its right ones their
  // negatives: any frame of a take tells where in the input it came from.
  std::vector<std::int16_t> NextBlock() {
    std::vector<std::int16_t> block;
    for (int i = 0; i < kBlockFrames; ++i, ++frame_) {
      const auto value = static_cast<std::int16_t>(frame_ % 30000 + 1);
      block.push_back(value);
      block.push_back(static_cast<std::int16_t>(-value));
    }
    return block;
  }
  bool StatusSays(const std::string& text) {
    auto* take = Control<QLabel>("sbarTake");
    return QTest::qWaitFor([&] { return take->toolTip().toStdString() == text; }, 5000);
  }
  std::string Status() { return Control<QLabel>("sbarTake")->toolTip().toStdString(); }

  int frame_ = 0;
};

TEST_F(KeepBeforeStart, TheIdleWindowListensAndStartWritesTheKeptFramesFirst) {
  form_->show();
  Pick(0);
  EXPECT_FALSE(waveIn_->IsOpen()) << "the device is open with the option off";
  SetOption(true, 0.1);
  ASSERT_TRUE(waveIn_->IsOpen()) << "the option on did not open the device";
  EXPECT_EQ(waveIn_->OpenedDevice(), 0);
  EXPECT_EQ(waveIn_->OpenedFormat().samplesPerSec, 44100u);
  EXPECT_TRUE(StatusSays("Listening: the last 0.1 s are kept for Start")) << Status();

  for (int i = 0; i < 3; ++i)
    Deliver(1, NextBlock());
  const QImage& level = Control<platform::PictureBox>("picVUL")->Picture();
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return level.pixelColor(10, 5) != level.pixelColor(240, 5); }, 5000))
      << "the meters do not show the input while listening";

  Control<QLineEdit>("txtFile")->setText(In("take.wav").c_str());
  Control<QPushButton>("cmdDo")->click();
  ASSERT_TRUE(form_->Engine().Recording().IsRecording());
  Deliver(1, NextBlock());
  Control<QPushButton>("cmdDo")->click();

  // 0.1 s are 4410 frames, the last of the three blocks heard; then the block of the take.
  constexpr int kKept = 4410;
  const auto bytes = ReadFile(In("take.wav"));
  ASSERT_EQ(bytes.size(), 46u + (kKept + kBlockFrames) * 4u);
  const auto left = [&](int i) {
    const std::size_t at = 46 + 4 * static_cast<std::size_t>(i);
    return static_cast<std::int16_t>(bytes[at] | bytes[at + 1] << 8);
  };
  const int first = 3 * kBlockFrames - kKept;
  for (int i = 0; i < kKept + kBlockFrames; ++i)
    ASSERT_EQ(left(i), first + i + 1) << "frame " << i << " of the take";
  EXPECT_TRUE(boxes_->Log().empty());
  // Idle again, it listens again.
  EXPECT_TRUE(QTest::qWaitFor([&] { return waveIn_->IsOpen(); }, 5000))
      << "no listening after the take";
}

TEST_F(KeepBeforeStart, OffClosesTheDeviceAnotherDeviceIsListenedToAndARestartKeepsIt) {
  form_->show();
  Pick(0);
  SetOption(true, 2.5);
  ASSERT_TRUE(waveIn_->IsOpen());
  Pick(1);
  EXPECT_TRUE(waveIn_->IsOpen());
  EXPECT_EQ(waveIn_->OpenedDevice(), 1) << "the device changed, the listening did not";
  SetOption(false, 2.5);
  EXPECT_FALSE(waveIn_->IsOpen()) << "the option off left the device open";
  EXPECT_EQ(Status().find("Listening"), std::string::npos) << Status();

  SetOption(true, 2.5);
  form_.reset();
  EXPECT_FALSE(waveIn_->IsOpen()) << "the window closed, the device did not";
  form_ = std::make_unique<Form1>(MakeServices());
  form_->show();
  EXPECT_TRUE(waveIn_->IsOpen()) << "the next run does not listen";
  EXPECT_EQ(waveIn_->OpenedDevice(), 1);
  EXPECT_TRUE(StatusSays("Listening: the last 2.5 s are kept for Start")) << Status();
  test::WhileModal([this] { form_->findChild<QAction*>("mnuRecordingOptions")->trigger(); },
                   [](QWidget& dialog) {
                     EXPECT_TRUE(test::Control<QCheckBox>(dialog, "chkKeepBefore")->isChecked());
                     EXPECT_EQ(test::Control<QDoubleSpinBox>(dialog, "spnKeepBefore")->value(),
                               2.5);
                     static_cast<QDialog&>(dialog).reject();
                   });
}

} // namespace
} // namespace corbelle::testing
