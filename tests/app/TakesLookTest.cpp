// The takes window as it shows, light and dark, at the scale the run gives (CMake runs it again at
// 200 %): every text readable and whole, every control inside the window, the waveform drawn.
// Its pictures are kept in artifacts/themes in the build folder.
#include "ThemeCheck.h"

#include "app/TakesWindow.h"
#include "app/WaveformView.h"

#include "platform/audio/playback/FakePlaybackOutput.h"
#include "platform/codecs/decoder/FakeSoundDecoder.h"
#include "platform/desktop/msgbox/FakeMessageBox.h"
#include "platform/desktop/shell/FakeShell.h"
#include "platform/system/folder/FakeFolder.h"
#include "platform/system/settings/FakeSettings.h"
#include "platform/system/trash/FakeTrash.h"

#include "support/Application.h"
#include "support/RunEventsUntil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace corbelle::testing {
namespace {

constexpr std::uint32_t kRate = 8000;

class TakesLook : public ::testing::TestWithParam<bool> {
protected:
  TakesLook() {
    test::EnsureApplication();
    if (GetParam()) QApplication::setPalette(DarkPalette());
  }
  ~TakesLook() override {
    window_.reset();
    QApplication::setPalette(QPalette());
  }

  void Add(const std::string& name, std::int64_t frames, std::time_t modified) {
    folder_->Add("/music/" + name, std::string(5000, 'x'), modified);
    decoder_->AddTone("/music/" + name, {kRate, 2, frames, "fake"}, 3, 0.8);
  }

  // What a recordings folder holds: a long name, a split take with markers (the newest, shown),
  // a take the decoder refuses with a long reason, one being recorded.
  void Open() {
    Add("Interview with the harbour master about the winter storms.wav", kRate * 4000, 100);
    Add("rehearsal-0001.flac", kRate * 30, 400);
    Add("rehearsal-0002.flac", kRate * 30, 400);
    folder_->Add("/music/rehearsal.txt", "10\t10\tverse\n40\t40\tchorus\n");
    folder_->Add("/music/broken.ogg", "junk", 200);
    decoder_->Refuse("/music/broken.ogg", "File contains data in an unknown format.");
    folder_->Add("/music/live.wav", "", 300);
    window_ = std::make_unique<TakesWindow>(TakesServices{
        folder_, decoder_, std::make_shared<platform::FakeTrash>(),
        std::make_shared<platform::FakePlaybackOutput>(), std::make_shared<platform::FakeShell>(),
        std::make_shared<platform::FakeMessageBox>(), std::make_shared<platform::FakeSettings>(),
        [] { return std::string("/music"); }, [] { return std::string("/music/live.wav"); }});
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }

  std::shared_ptr<platform::FakeFolder> folder_ = std::make_shared<platform::FakeFolder>();
  std::shared_ptr<platform::FakeSoundDecoder> decoder_ =
      std::make_shared<platform::FakeSoundDecoder>();
  std::unique_ptr<TakesWindow> window_;
};

TEST_P(TakesLook, EveryTextIsReadableAndWholeAndEveryControlInside) {
  Open();
  auto* waveform = window_->findChild<WaveformView*>("waveform");
  ASSERT_TRUE(test::RunEventsUntil([&] { return waveform->Complete(); }, 10000))
      << "the waveform was not drawn whole";
  auto* list = window_->findChild<QTreeWidget*>("takesList");
  EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << "the list's columns do not fit";
  // The names keep room beside the other columns.
  EXPECT_GE(list->header()->sectionSize(0), list->fontMetrics().averageCharWidth() * 20);
  for (const QWidget* w : window_->findChildren<QWidget*>()) {
    if (!w->isVisible() || w->parentWidget() != window_.get()) continue;
    const std::string what = w->objectName().toStdString();
    EXPECT_TRUE(window_->rect().contains(w->geometry())) << what << " lies outside the window";
    if (qobject_cast<const QAbstractButton*>(w) != nullptr || qobject_cast<const QLabel*>(w)) {
      EXPECT_LE(w->sizeHint().width(), w->width()) << what << "'s text is cut";
    }
  }
  const double scale =
      window_->devicePixelRatioF() * window_->screen()->logicalDotsPerInch() / 96.0;
  // The run at 200 % names its scale, so a setting that did not reach Qt fails.
  if (qEnvironmentVariableIsSet("CORBELLE_TEST_SCALE")) {
    ASSERT_DOUBLE_EQ(scale, qEnvironmentVariable("CORBELLE_TEST_SCALE").toDouble());
  }
  const QString name = QString("takes-%1-%2x").arg(GetParam() ? "dark" : "light").arg(scale);
  ExpectReadable(*window_, name);
}

INSTANTIATE_TEST_SUITE_P(LightAndDark, TakesLook, ::testing::Bool(),
                         [](const auto& theme) { return theme.param ? "Dark" : "Light"; });

} // namespace
} // namespace corbelle::testing
