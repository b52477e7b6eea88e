#include "dialogs/CCommonDialogs.h"

#include "platform/filedialog/FakeFileDialog.h"
#include "platform/msgbox/FakeMessageBox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace corbelle {
namespace {

namespace fs = std::filesystem;
using platform::FakeFileDialog;
using platform::FakeMessageBox;
using platform::MessageBox;

class SaveDialog : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("corbelle-dialogs-" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "songs");
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string In(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
  std::shared_ptr<FakeFileDialog> dialog_ = std::make_shared<FakeFileDialog>();
  std::shared_ptr<FakeMessageBox> boxes_ = std::make_shared<FakeMessageBox>();
  CCommonDialogs common_{dialog_, boxes_, "/opt/corbelle/bin"};
};

TEST_F(SaveDialog, CancelLeavesTheClearedNameEmpty) {
  common_.SetFileName("");
  EXPECT_FALSE(common_.ShowSave());
  EXPECT_EQ(common_.FileName(), "");
  ASSERT_EQ(dialog_->Requests().size(), 1u);
  EXPECT_EQ(dialog_->Requests()[0].title, "Save");
}

TEST_F(SaveDialog, StartingFolderRules) {
  const struct {
    std::string path;
    std::string expectedStart;
  } cases[] = {
      {"", "/opt/corbelle/bin"},
      {"   ", "/opt/corbelle/bin"},
      {In("gone"), "/opt/corbelle/bin"},
      {In("songs"), In("songs") + "/"},
      {In("songs") + "/", In("songs") + "/"},
  };
  for (const auto& c : cases) {
    common_.SetPath(c.path);
    common_.ShowSave();
    EXPECT_EQ(dialog_->Requests().back().initialDir, c.expectedStart) << "Path '" << c.path << "'";
    EXPECT_EQ(common_.Path(), c.expectedStart);
  }
}

TEST_F(SaveDialog, ConfirmedChoiceSetsNameTitleAndFolderWithoutSlash) {
  common_.SetPath(In("songs"));
  dialog_->QueueName(In("songs/take.wav"));
  EXPECT_TRUE(common_.ShowSave());
  EXPECT_EQ(common_.FileName(), In("songs/take.wav"));
  EXPECT_EQ(common_.FileTitle(), "take.wav");
  EXPECT_EQ(common_.Path(), In("songs"));
}

TEST_F(SaveDialog, FilterTextBecomesDescriptionPatternPairs) {
  common_.SetFilter("Wave ACM Encoder (*.wav)|*.wav");
  common_.ShowSave();
  common_.SetFilter("  ");
  common_.ShowSave();
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(dialog_->Requests()[0].filters, (Pairs{{"Wave ACM Encoder (*.wav)", "*.wav"}}));
  EXPECT_EQ(dialog_->Requests()[1].filters, (Pairs{{"*.*", "*.*"}}));
  EXPECT_EQ(dialog_->Requests()[0].filterIndex, 0u);
}

TEST_F(SaveDialog, NamesReadBackUpToTheirFirstNul) {
  common_.SetFileName(std::string("take.wav\0\0junk", 15));
  common_.SetPath(std::string("/tmp\0x", 6));
  common_.SetFilter(std::string("a|b\0c", 5));
  EXPECT_EQ(common_.FileName(), "take.wav");
  EXPECT_EQ(common_.Path(), "/tmp");
  EXPECT_EQ(common_.Filter().size(), 5u); // the filter reads back as stored
}

TEST_F(SaveDialog, ReplacingAnExistingFileIsAskedAndNoReturnsToTheDialog) {
  std::ofstream(In("songs/old.wav")) << "keep me";
  dialog_->QueueName(In("songs/old.wav"));
  boxes_->QueueAnswer(MessageBox::kAnswerNo);
  dialog_->QueueName(In("songs/new.wav"));
  EXPECT_TRUE(common_.ShowSave());
  EXPECT_EQ(common_.FileName(), In("songs/new.wav"));
  ASSERT_EQ(boxes_->Log().size(), 1u);
  EXPECT_EQ(boxes_->Log()[0].text,
            In("songs/old.wav") + " already exists.\nDo you want to replace it?");
  EXPECT_EQ(dialog_->Requests().size(), 2u);
}

TEST_F(SaveDialog, ReplacingConfirmedWithYesIsTaken) {
  std::ofstream(In("songs/old.wav")) << "x";
  dialog_->QueueName(In("songs/old.wav"));
  boxes_->QueueAnswer(MessageBox::kAnswerYes);
  EXPECT_TRUE(common_.ShowSave());
  EXPECT_EQ(common_.FileName(), In("songs/old.wav"));
}

TEST_F(SaveDialog, ANameLongerThanTheBufferIsRefusedNotCut) {
  common_.SetFileName("before");
  dialog_->QueueName("/tmp/" + std::string(251, 'a')); // 256 characters
  EXPECT_FALSE(common_.ShowSave());                    // refused, then cancelled
  EXPECT_EQ(common_.FileName(), "before");
  ASSERT_EQ(boxes_->Log().size(), 1u);
  EXPECT_EQ(dialog_->Requests().size(), 2u);

  dialog_->QueueName("/tmp/" + std::string(250, 'a')); // exactly 255 fits
  EXPECT_TRUE(common_.ShowSave());
  EXPECT_EQ(common_.FileName().size(), 255u);
}

} // namespace
} // namespace corbelle
