// The takes window on Qt's offscreen platform over a recordings folder of fakes: what it lists,
// what Space, a click on the waveform, F2 and Delete do, and what it remembers.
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

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace corbelle {
namespace {

// Frames divided by this rate give the seconds the list shows: 8000 * 65 frames are 65 s, shown as
// 1:05.
constexpr std::uint32_t kRate = 8000;

// Every service is a fake that the fixture owns and hands to each window it opens. A test can
// therefore prepare them beforehand, inspect them afterwards, and open a second window that finds
// what the first one stored.
class TakesWindowTest : public ::testing::Test {
protected:
  TakesWindowTest() { test::EnsureApplication(); }

  // The folder and the decoder must know the file under the same path: one lists it, the other
  // supplies its sound, and the 100 bytes are only filler. The path is returned so that a test can
  // put it in recording_.
  std::string Add(const std::string& name, std::int64_t frames, std::time_t modified) {
    const std::string path = "/music/" + name;
    folder_->Add(path, std::string(100, 'x'), modified);
    decoder_->AddTone(path, {kRate, 1, frames, "fake"}, 200, 0.5);
    return path;
  }

  // The last function reads recording_ when it is called, so a test can start a recording while
  // the window is open.
  TakesServices Services() {
    return {folder_,
            decoder_,
            trash_,
            output_,
            shell_,
            messageBox_,
            store_,
            [] { return std::string("/music"); },
            [this] { return recording_; }};
  }

  // The new window is built before the assignment destroys the old one, so a test that reopens
  // must close the first window beforehand if the second is to find its settings. EXPECT is used
  // because ASSERT cannot stand in a function that returns a value.
  TakesWindow& Open() {
    window_ = std::make_unique<TakesWindow>(Services());
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    return *window_;
  }

  QTreeWidget& List() { return *window_->findChild<QTreeWidget*>("takesList"); }
  // The row must exist, as a missing item would be dereferenced as null.
  QString Cell(int row, int column) { return List().topLevelItem(row)->text(column); }
  void Key(int key) { QTest::keyClick(window_.get(), static_cast<Qt::Key>(key)); }

  std::shared_ptr<platform::FakeFolder> folder_ = std::make_shared<platform::FakeFolder>();
  std::shared_ptr<platform::FakeSoundDecoder> decoder_ =
      std::make_shared<platform::FakeSoundDecoder>();
  std::shared_ptr<platform::FakeTrash> trash_ = std::make_shared<platform::FakeTrash>();
  std::shared_ptr<platform::FakePlaybackOutput> output_ =
      std::make_shared<platform::FakePlaybackOutput>();
  std::shared_ptr<platform::FakeShell> shell_ = std::make_shared<platform::FakeShell>();
  std::shared_ptr<platform::FakeMessageBox> messageBox_ =
      std::make_shared<platform::FakeMessageBox>();
  std::shared_ptr<platform::FakeSettings> store_ = std::make_shared<platform::FakeSettings>();
  std::string recording_;
  std::unique_ptr<TakesWindow> window_;
};

TEST_F(TakesWindowTest, ListsTheTakesNewestFirstAndSelectsTheNewest) {
  Add("old.wav", 8000 * 65, 100);
  Add("split-0001.wav", 8000, 300);
  Add("split-0002.wav", 8000, 300);
  folder_->Add("/music/broken.flac", "junk", 200);
  decoder_->Refuse("/music/broken.flac", "File contains data in an unknown format.");
  Open();
  ASSERT_EQ(List().topLevelItemCount(), 3);
  EXPECT_EQ(Cell(0, 0), "split.wav (2 parts)");
  // Two parts of 8000 frames add up to two seconds.
  EXPECT_EQ(Cell(0, 2), "0:02");
  EXPECT_EQ(Cell(1, 0), "broken.flac \u2014 File contains data in an unknown format.");
  EXPECT_EQ(Cell(1, 2), "cannot read");
  EXPECT_EQ(Cell(2, 2), "1:05");
  EXPECT_EQ(Cell(2, 3), "WAV");
  EXPECT_EQ(List().currentItem(), List().topLevelItem(0));

  // It follows the folder: a take being recorded comes, shown as such.
  recording_ = Add("new.wav", 0, 400);
  // The window is told to look again instead of the test waiting for it to notice the new file.
  window_->Refresh();
  EXPECT_EQ(Cell(0, 2), "recording");
}

TEST_F(TakesWindowTest, SpacePlaysAndPausesAndAClickOnTheWaveformGoesThere) {
  Add("take.wav", 8000 * 10, 100);
  Open();
  Key(Qt::Key_Space);
  ASSERT_NE(output_->Last(), nullptr) << "Space opened no stream";
  EXPECT_EQ(output_->Last()->Rate(), kRate);
  // Pull takes frames by hand in place of a sound device, so playback moves exactly as far as the
  // test says: here 8000 frames, one second.
  EXPECT_EQ(output_->Last()->Pull(8000), 8000u);
  EXPECT_EQ(window_->Player().CurrentState(), TakePlayer::State::Playing);
  Key(Qt::Key_Space);
  EXPECT_EQ(window_->Player().CurrentState(), TakePlayer::State::Paused);
  // A paused player hands out no frames.
  EXPECT_EQ(output_->Last()->Pull(100), 0u);

  auto* waveform = window_->findChild<WaveformView*>("waveform");
  // The take has 80000 frames, so three quarters across is frame 60000. A pixel covers many
  // frames, about 100 in a view 801 pixels wide, and the division rounds down to a whole pixel,
  // hence the tolerance of 200.
  QTest::mouseClick(waveform, Qt::LeftButton, {}, QPoint((waveform->width() - 1) * 3 / 4, 5));
  // Player() gives const access while Position() is called on a non-const player, so the cast is
  // needed to read it.
  EXPECT_NEAR(static_cast<double>(const_cast<TakePlayer&>(window_->Player()).Position()), 60000,
              200);
  Key(Qt::Key_Space);
  output_->Last()->Pull(800);
  // Playing goes on from the place clicked: 60000 and the 800 frames just pulled.
  EXPECT_NEAR(static_cast<double>(const_cast<TakePlayer&>(window_->Player()).Position()), 60800,
              200);
}

TEST_F(TakesWindowTest, PlayingATakeItCannotReadSaysWhy) {
  folder_->Add("/music/broken.wav", "junk", 100);
  decoder_->Refuse("/music/broken.wav", "unknown format");
  Open();
  Key(Qt::Key_Space);
  EXPECT_EQ(output_->Opened(), 0);
  EXPECT_FALSE(window_->findChild<QPushButton*>("cmdPlay")->isEnabled());
}

TEST_F(TakesWindowTest, F2RenamesInPlaceAndDeleteAsksFirst) {
  Add("t-0001.wav", 800, 100);
  Add("t-0002.wav", 800, 100);
  folder_->Add("/music/t.txt", "0.5\t0.5\tmark\n");
  Open();
  // The decoder reads the parts under their new names too.
  for (const char* part : {"/music/named-0001.wav", "/music/named-0002.wav"})
    decoder_->AddTone(part, {kRate, 1, 800, "fake"}, 200, 0.5);
  EXPECT_EQ(window_->findChild<WaveformView*>("waveform")->Labels().size(), 1u);
  // Setting the item's text stands for an editor that commits a name. It is given without an
  // extension, and the take keeps .wav.
  List().topLevelItem(0)->setText(0, "named");
  // The list is filled again on the next turn of the event loop, once an editor would have closed.
  ASSERT_TRUE(test::RunEventsUntil([&] { return Cell(0, 0) == "named.wav (2 parts)"; }, 5000));
  EXPECT_EQ(folder_->Paths(),
            (std::vector<std::string>{"/music/named-0001.wav", "/music/named-0002.wav",
                                      "/music/named.txt"}));
  EXPECT_EQ(Cell(0, 0), "named.wav (2 parts)");

  messageBox_->QueueAnswer(platform::MessageBox::kAnswerNo);
  Key(Qt::Key_Delete);
  EXPECT_TRUE(trash_->Moved().empty());
  messageBox_->QueueAnswer(platform::MessageBox::kAnswerYes);
  Key(Qt::Key_Delete);
  ASSERT_FALSE(messageBox_->Log().empty());
  // The name stands for the first part; the two others are the second part and the label file.
  EXPECT_NE(messageBox_->Log().back().text.find("named.wav and its 2 other files"),
            std::string::npos)
      << messageBox_->Log().back().text;
  EXPECT_EQ(trash_->Moved().size(), 3u);
}

TEST_F(TakesWindowTest, ATakeBeingRecordedCannotBeRenamedOrDeleted) {
  // The path must be set before the window opens, as the buttons and the row's flags are checked
  // without a refresh.
  recording_ = Add("live.wav", 0, 100);
  Open();
  EXPECT_FALSE(window_->findChild<QPushButton*>("cmdRename")->isEnabled());
  EXPECT_FALSE(window_->findChild<QPushButton*>("cmdDelete")->isEnabled());
  EXPECT_FALSE(List().topLevelItem(0)->flags() & Qt::ItemIsEditable);
  Key(Qt::Key_Delete);
  EXPECT_TRUE(trash_->Moved().empty());
}

// The row shows the parts and why a take cannot be read; the editor holds the name alone, and
// Return on it unchanged renames nothing.
TEST_F(TakesWindowTest, F2EditsTheNameAlone) {
  Add("t-0001.wav", 800, 100);
  Add("t-0002.wav", 800, 100);
  Open();
  ASSERT_EQ(Cell(0, 0), "t.wav (2 parts)");
  Key(Qt::Key_F2);
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr) << "F2 opened no editor";
  EXPECT_EQ(editor->text().toStdString(), "t.wav");
  QTest::keyClick(editor, Qt::Key_Return);
  // The pointer is only compared, never followed, because the editor may already be deleted once
  // it has closed.
  ASSERT_TRUE(test::RunEventsUntil([&] { return QApplication::focusWidget() != editor; }, 5000));
  EXPECT_EQ(folder_->Paths(), (std::vector<std::string>{"/music/t-0001.wav", "/music/t-0002.wav"}));
}

// The program ends with a name half typed: the editor goes with the window, the take keeps its
// name.
TEST_F(TakesWindowTest, AWindowClosedWhileANameIsTypedLeavesTheTake) {
  Add("t.wav", 800, 100);
  Open();
  Key(Qt::Key_F2);
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr) << "F2 opened no editor";
  // The text is changed without Return, so nothing has committed it when the window is destroyed
  // in the next step.
  editor->setText("half");
  window_.reset();
  EXPECT_EQ(folder_->Paths(), std::vector<std::string>{"/music/t.wav"});
}

TEST_F(TakesWindowTest, OpensTheFolderAndTheTakeAndRemembersItsSize) {
  Add("take one.wav", 800, 100);
  Open();
  QTest::mouseClick(window_->findChild<QPushButton*>("cmdOpenFolder"), Qt::LeftButton);
  QTest::mouseClick(window_->findChild<QPushButton*>("cmdOpenWith"), Qt::LeftButton);
  EXPECT_EQ(shell_->OpenedFolders(), std::vector<std::string>{"/music"});
  // The take is handed over as a URL, in which the space of its name becomes %20.
  EXPECT_EQ(shell_->Opened(), std::vector<std::string>{"file:///music/take%20one.wav"});

  window_->resize(window_->width() + 40, window_->height() + 30);
  const QSize size = window_->size();
  // Closing comes before the second Open, so that the size is in the shared settings when the new
  // window is built.
  window_->close();
  Open();
  EXPECT_EQ(window_->size(), size);
}

TEST_F(TakesWindowTest, EveryControlHasANameForScreenReaders) {
  Add("t.wav", 800, 100);
  Open();
  for (QWidget* control : window_->findChildren<QWidget*>()) {
    // Only visible direct children of the window that can take the focus are checked. This passes
    // over the inner parts of compound widgets, such as the viewport of the list.
    if (control->focusPolicy() == Qt::NoFocus || !control->isVisibleTo(window_.get()) ||
        control->parentWidget() != window_.get())
      continue;
    EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
  }
}

} // namespace
} // namespace corbelle
