/*
 * Runs the common dialogs object against fake choosers, message boxes and files, so no window
 * opens and no disk is touched. A test queues the user's replies in order, calls a Show method,
 * then checks both the properties that came back and the requests the fakes recorded. One queued
 * name answers one opening of the file dialog, and an opening with nothing queued counts as a
 * cancel. That is how a test proves that a refused name leads back to the dialog, since the number
 * of recorded requests grows.
 */
#include "dialogs/CCommonDialogs.h"

#include "platform/desktop/chooser/FakeChooser.h"
#include "platform/desktop/filedialog/FakeFileDialog.h"
#include "platform/desktop/msgbox/FakeMessageBox.h"
#include "platform/system/file/FakeFileSystem.h"

#include <gtest/gtest.h>

namespace corbelle {
namespace {

using platform::Chooser;
using platform::FakeChooser;
using platform::FakeFileDialog;
using platform::FakeFileSystem;
using platform::FakeMessageBox;
using platform::MessageBox;

// The files the dialogs ask about live in a fake file system: /tmp, /music and /music/songs
// exist.
class SaveDialog : public ::testing::Test {
protected:
  void SetUp() override {
    files_->AddFolder("/tmp");
    files_->AddFolder("/music");
    files_->AddFolder(In("songs"));
  }

  // Joins a name to /music as it stands, so In("songs") has no trailing slash and
  // In("songs/old.wav") reaches into the subfolder.
  static std::string In(const std::string& name) { return "/music/" + name; }

  std::shared_ptr<FakeFileDialog> dialog_ = std::make_shared<FakeFileDialog>();
  std::shared_ptr<FakeChooser> chooser_ = std::make_shared<FakeChooser>();
  std::shared_ptr<FakeMessageBox> boxes_ = std::make_shared<FakeMessageBox>();
  std::shared_ptr<FakeFileSystem> files_ = std::make_shared<FakeFileSystem>();
  // Declared last because members are built in order of declaration: the four fakes must exist
  // before they are handed over. The test keeps its own pointers to the same objects, so what it
  // queues is what the dialogs see. The last argument is the folder that saving falls back to.
  CCommonDialogs common_{dialog_, chooser_, boxes_, files_, "/opt/corbelle/bin"};
};

// Nothing is queued, so the only opening is a cancel. The title was never set either, and the
// request shows that "Save" stands in for it.
TEST_F(SaveDialog, CancelLeavesTheClearedNameEmpty) {
  common_.SetFileName("");
  EXPECT_FALSE(common_.ShowSave());
  EXPECT_EQ(common_.FileName(), "");
  ASSERT_EQ(dialog_->Requests().size(), 1u);
  EXPECT_EQ(dialog_->Requests()[0].title, "Save");
}

TEST_F(SaveDialog, StartingFolderRules) {
  // An empty, blank or missing folder gives way to the fallback folder. An existing one ends in
  // exactly one slash, whether or not the caller wrote it.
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
    // The start folder is written back to Path even though each of these dialogs is cancelled, so
    // a cancel does not restore what the caller had set.
    EXPECT_EQ(common_.Path(), c.expectedStart);
  }
}

// Path starts as a folder with a slash added for the dialog, but after a choice it is taken from
// the chosen file and has none. Code that appends a name to Path must therefore cope with both
// forms.
TEST_F(SaveDialog, ConfirmedChoiceSetsNameTitleAndFolderWithoutSlash) {
  common_.SetPath(In("songs"));
  dialog_->QueueName(In("songs/take.wav"));
  EXPECT_TRUE(common_.ShowSave());
  EXPECT_EQ(common_.FileName(), In("songs/take.wav"));
  EXPECT_EQ(common_.FileTitle(), "take.wav");
  EXPECT_EQ(common_.Path(), In("songs"));
}

TEST_F(SaveDialog, FilterTextBecomesDescriptionPatternPairs) {
  // Text before the bar is the description and text after it the pattern, so this string gives one
  // pair. Both dialogs are cancelled, which is enough to record their requests.
  common_.SetFilter("Wave ACM Encoder (*.wav)|*.wav");
  common_.ShowSave();
  common_.SetFilter("  ");
  common_.ShowSave();
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(dialog_->Requests()[0].filters, (Pairs{{"Wave ACM Encoder (*.wav)", "*.wav"}}));
  // A blank filter lists every file, names without a dot included.
  EXPECT_EQ(dialog_->Requests()[1].filters, (Pairs{{"*.*", "*"}}));
  EXPECT_EQ(dialog_->Requests()[0].filterIndex, 0u);
}

TEST_F(SaveDialog, NamesReadBackUpToTheirFirstNul) {
  // The explicit lengths keep the embedded NULs, which a plain literal would end at. The 15 here
  // takes in 8 characters, two NULs, "junk" and the literal's own terminator.
  common_.SetFileName(std::string("take.wav\0\0junk", 15));
  common_.SetPath(std::string("/tmp\0x", 6));
  common_.SetFilter(std::string("a|b\0c", 5));
  EXPECT_EQ(common_.FileName(), "take.wav");
  EXPECT_EQ(common_.Path(), "/tmp");
  EXPECT_EQ(common_.Filter().size(), 5u); // the filter reads back as stored
}

TEST_F(SaveDialog, ReplacingAnExistingFileIsAskedAndNoReturnsToTheDialog) {
  files_->AddFile(In("songs/old.wav"));
  // The replies play out in this order: old.wav is chosen, the question is answered No, the dialog
  // opens again and new.wav is chosen. As new.wav does not exist, no second question is asked,
  // hence one box and two requests.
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

// A new file in a folder that takes none is refused with the system's reason, and the user
// chooses again; an existing file there is written where it is, so it is taken.
TEST_F(SaveDialog, AFolderThatTakesNoNewFileIsRefusedWithTheReason) {
  files_->AddReadOnlyFolder("/media/cd");
  files_->AddFile("/media/cd/old.wav");
  // Three openings follow: a new name in the read-only folder, a name in a folder that does not
  // exist, and an existing file. The first two each show a refusal and the third the replace
  // question, which makes three boxes.
  dialog_->QueueName("/media/cd/take.wav");
  dialog_->QueueName(In("gone/take.wav"));
  dialog_->QueueName("/media/cd/old.wav");
  boxes_->QueueAnswer(MessageBox::kAnswerYes); // replace old.wav
  EXPECT_TRUE(common_.ShowSave());
  EXPECT_EQ(common_.FileName(), "/media/cd/old.wav");
  ASSERT_EQ(boxes_->Log().size(), 3u);
  EXPECT_EQ(boxes_->Log()[0].text, "A file cannot be created in /media/cd:\nRead-only file "
                                   "system\nChoose another folder.");
  EXPECT_EQ(boxes_->Log()[1].text, "A file cannot be created in " + In("gone") +
                                       ":\nNo such file or directory\nChoose another folder.");
  EXPECT_EQ(dialog_->Requests().size(), 3u);
}

TEST_F(SaveDialog, ReplacingConfirmedWithYesIsTaken) {
  files_->AddFile(In("songs/old.wav"));
  dialog_->QueueName(In("songs/old.wav"));
  boxes_->QueueAnswer(MessageBox::kAnswerYes);
  EXPECT_TRUE(common_.ShowSave());
  EXPECT_EQ(common_.FileName(), In("songs/old.wav"));
}

TEST_F(SaveDialog, ANameLongerThanTheBufferIsRefusedNotCut) {
  common_.SetFileName("before");
  // The five characters of "/tmp/" and 251 letters make 256, one more than is accepted. The
  // refusal shows one box and opens the dialog again, where the empty queue cancels, so the old
  // name survives.
  dialog_->QueueName(std::string("/tmp/").append(251, 'a')); // 256 characters
  EXPECT_FALSE(common_.ShowSave());                          // refused, then cancelled
  EXPECT_EQ(common_.FileName(), "before");
  ASSERT_EQ(boxes_->Log().size(), 1u);
  EXPECT_EQ(dialog_->Requests().size(), 2u);

  dialog_->QueueName(std::string("/tmp/").append(250, 'a')); // exactly 255 fits
  EXPECT_TRUE(common_.ShowSave());
  EXPECT_EQ(common_.FileName().size(), 255u);
}

// The dialogs the recorder never calls still hand their answers to the properties, and a
// cancel changes nothing.
TEST_F(SaveDialog, OtherDialogsTakeTheirAnswersAndKeepPropertiesOnCancel) {
  common_.SetTitle("Pick");
  common_.SetFilter("Text (*.txt)|*.txt");
  // The file is never added to the fake file system, yet opening takes the name without showing
  // that it exists.
  dialog_->QueueName(In("notes.txt"));
  EXPECT_TRUE(common_.ShowOpen());
  EXPECT_EQ(common_.FileName(), In("notes.txt"));
  EXPECT_EQ(common_.Path(), "/music");
  EXPECT_EQ(dialog_->Requests().back().title, "Pick");
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(dialog_->Requests().back().filters, (Pairs{{"Text (*.txt)", "*.txt"}}));

  // The folder dialog draws on the same queue as the file dialog. Its answer replaces Path, and
  // the second call, with an empty queue, leaves that answer in place.
  dialog_->QueueName(In("songs"));
  EXPECT_TRUE(common_.ShowFolder());
  EXPECT_EQ(common_.Path(), In("songs"));
  EXPECT_FALSE(common_.ShowFolder());
  EXPECT_EQ(common_.Path(), In("songs"));

  common_.SetColor(Rgb(1, 2, 3));
  chooser_->QueueColor(Rgb(200, 100, 50));
  EXPECT_TRUE(common_.ShowColor());
  EXPECT_EQ(common_.GetColor(), Rgb(200, 100, 50));
  EXPECT_FALSE(common_.ShowColor());
  EXPECT_EQ(common_.GetColor(), Rgb(200, 100, 50));
  // The colour set beforehand must reach the chooser as its starting choice; the first entry is
  // checked because the cancelled call adds to the record too.
  EXPECT_EQ(chooser_->ColorsShown().front(), Rgb(1, 2, 3));

  common_.SetFontName("Serif");
  common_.SetFontSize(9);
  // Any caller's true is passed as -1, and the chooser must see it as a plain true. The queued
  // font then turns italic off again, which shows that an answer also clears styles.
  common_.SetFontItalic(-1);
  chooser_->QueueFont(Chooser::Font{"Sans", 12, true, false, true});
  EXPECT_TRUE(common_.ShowFont());
  EXPECT_EQ(chooser_->FontsShown().front().name, "Serif");
  EXPECT_TRUE(chooser_->FontsShown().front().italic);
  EXPECT_EQ(common_.FontName(), "Sans");
  EXPECT_EQ(common_.FontSize(), 12);
  // The styles read back as 16-bit booleans: -1 for true.
  EXPECT_EQ(common_.FontBold(), -1);
  EXPECT_EQ(common_.FontItalic(), 0);
  EXPECT_EQ(common_.FontUnderline(), -1);
  EXPECT_FALSE(common_.ShowFont());
  EXPECT_EQ(common_.FontName(), "Sans");
}

} // namespace
} // namespace corbelle
