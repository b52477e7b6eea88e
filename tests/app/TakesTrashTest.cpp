// The takes window over the real recordings folder, decoder and trash: a split take with markers,
// made by sox, renamed with F2 and deleted with Delete into the freedesktop trash of a temporary
// XDG_DATA_HOME, every part and the label file together; a take being recorded refuses both.
#include "app/TakesWindow.h"
#include "app/WaveformView.h"

#include "platform/audio/playback/FakePlaybackOutput.h"
#include "platform/codecs/decoder/SndfileDecoder.h"
#include "platform/desktop/msgbox/FakeMessageBox.h"
#include "platform/desktop/shell/FakeShell.h"
#include "platform/system/folder/PosixFolder.h"
#include "platform/system/settings/FakeSettings.h"
#include "platform/system/trash/FreedesktopTrash.h"
#include "platform/system/trash/TrashInfo.h"

#include "support/Application.h"
#include "support/CommandOutput.h"
#include "support/RunEventsUntil.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace corbelle {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Each row holds start, end and text, parted by tabs, with the times in seconds. Start equals end,
// so both labels mark a point. The take is two parts of 0.5 s, so 0.25 falls in the first part and
// 0.75 in the second.
constexpr char kLabels[] = "0.250000\t0.250000\tfirst\n0.750000\t0.750000\tsecond\n";

// A file that cannot be opened reads as an empty string, so a missing file fails the comparison
// with its expected text instead of throwing.
std::string Read(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A folder that does not exist gives an empty list, as an empty folder does, so the trash can be
// looked at before anything was moved there.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  if (fs::exists(folder))
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
  // A directory iterator promises no order, and the tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

// Seconds of sound in a file, as sox reads it.
double Seconds(const fs::path& path) {
  // Built step by step: GCC 12 at -O3 takes a literal + string here for an overflowing copy.
  std::string command = "sox --i -D '";
  // The single quotes keep a name with a space, such as Interview #2-0002.wav, in one argument. A
  // path with a single quote in it would break the command.
  command += path.string();
  command += "'";
  // The leading zero keeps std::stod from throwing when sox prints nothing: the result is then 0
  // and the expectation fails. In front of a real answer it changes nothing, as 00.500000 is still
  // 0.5.
  std::string seconds = "0";
  seconds += test::CommandOutput(command);
  return std::stod(seconds);
}

class TakesTrashTest : public ::testing::Test {
protected:
  TakesTrashTest() {
    test::EnsureApplication();
    env_.Set("XDG_DATA_HOME", data_.Path());
  }

  // Each sound file is half a second of mono sine at 8000 Hz. Any output from sox counts as a
  // failure and ends the set-up.
  void SetUp() override {
    for (const char* name : {"take-0001.wav", "take-0002.wav", "live-0001.wav", "live-0002.wav"})
      ASSERT_EQ(test::CommandOutput("sox -n -r 8000 -c 1 -b 16 '" + File(name) +
                                    "' synth 0.5 sine 440 vol 0.5"),
                "");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a window reads it.
    std::ofstream(File("take.txt")) << kLabels;
    // The take being recorded is the newest; the split take is chosen by a click on its row.
    fs::last_write_time(File("take-0001.wav"), fs::file_time_type::clock::now() - 1h);
  }

  // The message box is the fixture's own, so that a test can queue answers and read the log. The
  // other services are made anew on each call. Both lambdas hold this, so the window must not
  // outlive the fixture.
  TakesServices Services() {
    return {std::make_shared<platform::PosixFolder>(),
            std::make_shared<platform::SndfileDecoder>(),
            std::make_shared<platform::FreedesktopTrash>(platform::FreedesktopTrash::ForUser()),
            std::make_shared<platform::FakePlaybackOutput>(),
            std::make_shared<platform::FakeShell>(),
            messageBox_,
            std::make_shared<platform::FakeSettings>(),
            [this] { return takes_.Path(); },
            [this] { return File("live-0002.wav"); }};
  }

  // A failed ASSERT here, as in Choose and RenameTo, leaves only the helper; the test itself goes
  // on.
  void Open() {
    window_ = std::make_unique<TakesWindow>(Services());
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }

  std::string File(const std::string& name) const { return takes_.File(name); }
  QTreeWidget& List() { return *window_->findChild<QTreeWidget*>("takesList"); }
  // Matches the start of the name column from the top down, so "take.wav" finds "take.wav (2
  // parts)". Callers look a row up again after a rename instead of keeping the pointer.
  QTreeWidgetItem* Row(const QString& start) {
    for (int row = 0; row < List().topLevelItemCount(); ++row)
      if (List().topLevelItem(row)->text(0).startsWith(start)) return List().topLevelItem(row);
    return nullptr;
  }
  void Choose(const QString& start) {
    QTreeWidgetItem* row = Row(start);
    ASSERT_NE(row, nullptr) << "no row " << start.toStdString();
    List().setCurrentItem(row);
  }
  // F2, the name typed over the old one, Return: as a user renames.
  void RenameTo(const QString& name) {
    QTest::keyClick(window_.get(), Qt::Key_F2);
    // The editor is reached through the keyboard focus, which it must have taken by the time the
    // key click returns.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "F2 opened no editor";
    editor->selectAll();
    QTest::keyClicks(editor, name);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits the name on its next turn of the event loop, the list follows.
    ASSERT_TRUE(test::RunEventsUntil([&] { return Row(name + ".wav") != nullptr; }, 5000))
        << "the list does not show the name " << name.toStdString();
  }
  fs::path Trash() const { return fs::path(data_.Path()) / "Trash"; }

  // Members are destroyed in reverse order: the window goes first, then the environment variable's
  // guard, and the two folders last.
  test::TempDir takes_;
  test::TempDir data_;
  test::ScopedEnv env_;
  std::shared_ptr<platform::FakeMessageBox> messageBox_ =
      std::make_shared<platform::FakeMessageBox>();
  std::unique_ptr<TakesWindow> window_;
};

TEST_F(TakesTrashTest, RenameAndDeleteMoveEveryPartAndTheLabelFile) {
  Open();
  Choose("take.wav");
  ASSERT_EQ(List().currentItem()->text(0), "take.wav (2 parts)");
  // Two parts of 0.5 s make one second.
  EXPECT_EQ(List().currentItem()->text(2), "0:01");
  EXPECT_EQ(window_->findChild<WaveformView*>("waveform")->Labels().size(), 2u);

  RenameTo("Interview #2");
  EXPECT_EQ(Names(takes_.Path()),
            (std::vector<std::string>{"Interview #2-0001.wav", "Interview #2-0002.wav",
                                      "Interview #2.txt", "live-0001.wav", "live-0002.wav"}));
  EXPECT_EQ(Read(File("Interview #2.txt")), kLabels);
  EXPECT_DOUBLE_EQ(Seconds(File("Interview #2-0002.wav")), 0.5);
  ASSERT_NE(Row("Interview #2.wav (2 parts)"), nullptr);
  // The renamed take must still be the current row, because the Delete key below acts on it.
  EXPECT_EQ(List().currentItem(), Row("Interview #2.wav"));

  // The answer is queued before the key is pressed, since the question is asked and answered
  // within the key click.
  messageBox_->QueueAnswer(platform::MessageBox::kAnswerYes);
  QTest::keyClick(window_.get(), Qt::Key_Delete);
  EXPECT_EQ(Names(takes_.Path()), (std::vector<std::string>{"live-0001.wav", "live-0002.wav"}));
  EXPECT_EQ(Names(Trash() / "files"),
            (std::vector<std::string>{"Interview #2-0001.wav", "Interview #2-0002.wav",
                                      "Interview #2.txt"}));
  EXPECT_DOUBLE_EQ(Seconds(Trash() / "files" / "Interview #2-0001.wav"), 0.5);
  EXPECT_EQ(Read(Trash() / "files" / "Interview #2.txt"), kLabels);
  for (const std::string& name : Names(Trash() / "files")) {
    const std::string info = Read(Trash() / "info" / (name + ".trashinfo"));
    const std::string head =
        "[Trash Info]\nPath=" + platform::TrashInfo::PercentEncoded(File(name));
    EXPECT_EQ(info.substr(0, head.size()), head) << name;
    // std::string::substr throws when it starts past the end. With std::min a record shorter than
    // the expected head leaves an empty rest, which fails the match and prints the record.
    EXPECT_TRUE(
        std::regex_match(info.substr(std::min(head.size(), info.size())),
                         std::regex("\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n")))
        << name << ":\n"
        << info;
  }
  EXPECT_EQ(Row("Interview"), nullptr) << "the list still shows the take deleted";
}

TEST_F(TakesTrashTest, ATakeBeingRecordedIsNeitherRenamedNorDeleted) {
  Open();
  ASSERT_EQ(List().currentItem(), Row("live.wav")) << "the newest take is not selected";
  EXPECT_EQ(List().currentItem()->text(2), "recording");

  // Each key says why it does nothing.
  for (const Qt::Key key : {Qt::Key_F2, Qt::Key_Delete}) {
    // The log grows over both keys, so its size is taken before each one to show that the key
    // added exactly one message.
    const std::size_t said = messageBox_->Log().size();
    QTest::keyClick(window_.get(), key);
    EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr)
        << "an editor opened on a take being recorded";
    ASSERT_EQ(messageBox_->Log().size(), said + 1) << QTest::toString(key);
    EXPECT_EQ(messageBox_->Log().back().text, "The take live.wav is being recorded.");
  }

  // The four sound files and take.txt are all still there.
  EXPECT_EQ(Names(takes_.Path()).size(), 5u);
  EXPECT_TRUE(Names(Trash() / "files").empty());
  EXPECT_TRUE(Names(Trash() / "info").empty());
}

} // namespace
} // namespace corbelle
