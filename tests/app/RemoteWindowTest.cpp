// The main window under remote control, over a bus in memory: a call runs the window's own
// Start/Stop, the title says when a take records, and the status icon shows the take with its
// time and a menu of the window's own entries.
#include "AppFixture.h"
#include "platform/desktop/remote/FakeRemoteBus.h"
#include "platform/desktop/statusicon/FakeStatusIcon.h"
#include "support/Control.h"
#include "support/RunEventsUntil.h"

#include <QComboBox>
#include <QPushButton>

namespace corbelle::testing {
namespace {

class RemoteWindow : public AppFixture {
protected:
  void SetUp() override {
    AppFixture::SetUp();
    Form1Services services = MakeServices();
    services.remote = bus_;
    services.statusIcon = icon_;
    form_ = std::make_unique<Form1>(std::move(services));
    test::Control<QComboBox>(*form_, "cboDev")->setCurrentIndex(0);
  }
  void TearDown() override { form_.reset(); }

  const platform::StatusIcon::Entry& Entry(const std::string& text) const {
    for (const auto& entry : icon_->Menu())
      if (entry.text == text) return entry;
    throw std::runtime_error("no entry " + text);
  }

  std::shared_ptr<platform::FakeRemoteBus> bus_ = std::make_shared<platform::FakeRemoteBus>();
  std::shared_ptr<platform::FakeStatusIcon> icon_ = std::make_shared<platform::FakeStatusIcon>();
  std::unique_ptr<Form1> form_;
};

TEST_F(RemoteWindow, ACallRunsTheWindowsOwnStartAndStop) {
  ASSERT_TRUE(bus_->Served());
  EXPECT_EQ(bus_->BusName(), "org.example.corbelle");
  const auto started = bus_->Invoke("Start");
  ASSERT_TRUE(started && started->Done()) << (started ? started->message : "no answer");
  EXPECT_TRUE(form_->Engine().Recording().IsRecording());
  EXPECT_EQ(test::Control<QPushButton>(*form_, "cmdDo")->text(), "Stop recording");
  EXPECT_EQ(form_->windowTitle(), "Recording - Corbelle");
  Deliver(1, Ramp(5120));

  const auto stopped = bus_->Invoke("Stop");
  ASSERT_TRUE(stopped && stopped->Done());
  EXPECT_EQ(form_->Engine().Recording().State(), RecordingState::Idle);
  EXPECT_EQ(form_->windowTitle(), "Corbelle");
  EXPECT_EQ(test::Control<QPushButton>(*form_, "cmdDo")->text(), "Start recording");
}

// The window's own warning box opens as for a click, and the call carries the same text.
TEST_F(RemoteWindow, ARefusedCallCarriesTheWindowsWarning) {
  test::Control<QComboBox>(*form_, "cboDev")->setCurrentIndex(-1);
  const auto answer = bus_->Invoke("Start");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->error, "org.example.corbelle.Error.Refused");
  EXPECT_EQ(answer->message, "No device selected!");
  ASSERT_EQ(boxes_->Log().size(), 1u);
  EXPECT_EQ(boxes_->Log()[0].text, "No device selected!");
}

TEST_F(RemoteWindow, TheStatusIconShowsTheTakeWhileItRecords) {
  EXPECT_FALSE(icon_->Shown());
  test::Control<QPushButton>(*form_, "cmdDo")->click();
  ASSERT_TRUE(icon_->Shown());
  EXPECT_EQ(icon_->ToolTip(), "Recording 0:00 - Corbelle");
  for (int i = 0; i < 20; ++i) // 20 blocks of 58 ms at 44100 Hz stereo
    Deliver(1, Ramp(5120));
  form_->show(); // the display's tick keeps the tooltip's time
  EXPECT_TRUE(
      test::RunEventsUntil([&] { return icon_->ToolTip() == "Recording 0:01 - Corbelle"; }, 5000))
      << icon_->ToolTip() << " after " << form_->Engine().Recording().lngRecordedMs() << " ms";
  Entry("Add marker").run();
  EXPECT_EQ(form_->Engine().Recording().Markers().MarkerCount(), 1);

  Entry("Show window").run();
  Entry("Stop").run();
  EXPECT_EQ(form_->Engine().Recording().State(), RecordingState::Idle);
  EXPECT_FALSE(icon_->Shown());
}

} // namespace
} // namespace corbelle::testing
