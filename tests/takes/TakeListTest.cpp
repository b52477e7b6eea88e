/*
 * Checks the take list against a fake folder, decoder and trash: what a refresh finds and reads,
 * and what renaming and deleting do to the files of a take. A test first puts files into the
 * fakes, then refreshes, and only then looks takes up, since the list learns of changes through
 * Refresh(). The fakes are shared with the list, so a test can plan a failure in them afterwards
 * and read back what was moved or renamed.
 */
#include "takes/TakeList.h"

#include "TakeFixture.h"

#include <gtest/gtest.h>

namespace corbelle {
namespace {

using test::kTakes;

class TakeListTest : public ::testing::Test {
protected:
  void Refresh(const std::string& recording = "") { list_.Refresh(kTakes, recording); }
  // A name that is not listed fails the test but still returns a take, a static empty one, so the
  // reference stays valid and the checks after it can run.
  const Take& Named(const std::string& name) {
    for (const Take& take : list_.Takes())
      if (take.name == name) return take;
    ADD_FAILURE() << "no take " << name;
    static const Take none;
    return none;
  }

  test::TakeFolder takes_;
  // Built from the fakes in takes_, so it must be declared after them.
  TakeList list_{takes_.folder, takes_.decoder, takes_.trash};
};

TEST_F(TakeListTest, ListsTheTakesNewestFirstWithLengthTypeAndSize) {
  takes_.Add("old.flac", 8000, 100);
  takes_.Add("new-0001.wav", 16000, 300);
  takes_.Add("new-0002.wav", 4000, 301);
  takes_.folder->Add(std::string(kTakes) + "/new.txt", "1\t1\tx\n");
  // Its time, 400, is the latest of all: were it listed, it would come first.
  takes_.folder->Add(std::string(kTakes) + "/notes.pdf", "not a take", 400);
  Refresh();
  ASSERT_EQ(list_.Takes().size(), 2u);
  const Take& newest = list_.Takes()[0];
  EXPECT_EQ(newest.name, "new.wav");
  EXPECT_EQ(newest.parts.size(), 2u);
  EXPECT_EQ(newest.labels, std::string(kTakes) + "/new.txt");
  // Both parts count: 16000 + 4000 frames, which at 8000 a second last 2.5 s, and 1600 + 400
  // bytes.
  EXPECT_EQ(newest.frames, 20000);
  EXPECT_DOUBLE_EQ(newest.Seconds(), 2.5);
  EXPECT_EQ(newest.bytes, 2000);
  EXPECT_EQ(newest.type, "WAV");
  EXPECT_EQ(list_.Takes()[1].name, "old.flac");
  EXPECT_EQ(list_.Takes()[1].type, "FLAC");
}

TEST_F(TakeListTest, FollowsTheFolderAndReadsAFileOnlyWhenItChanged) {
  takes_.Add("a.wav", 8000);
  Refresh();
  const int opened = takes_.decoder->Opened();
  EXPECT_FALSE(list_.Refresh(kTakes, "")) << "nothing changed";
  EXPECT_EQ(takes_.decoder->Opened(), opened);

  const std::string recording = takes_.Add("b.wav", 800, 200);
  EXPECT_TRUE(list_.Refresh(kTakes, recording));
  EXPECT_TRUE(Named("b.wav").recording);
  EXPECT_EQ(Named("b.wav").frames, 0) << "not read while it is written";
  // The file itself is as before; only the recording has ended, and that alone must make the list
  // read it and report a change.
  EXPECT_TRUE(list_.Refresh(kTakes, ""));
  EXPECT_FALSE(Named("b.wav").recording);
  EXPECT_EQ(Named("b.wav").frames, 800);

  takes_.folder->Remove(recording);
  EXPECT_TRUE(list_.Refresh(kTakes, ""));
  EXPECT_EQ(list_.Takes().size(), 1u);
}

TEST_F(TakeListTest, ATakeTheDecoderCannotReadShowsWithTheReason) {
  takes_.folder->Add(std::string(kTakes) + "/broken.wav", "junk", 100);
  takes_.decoder->Refuse(std::string(kTakes) + "/broken.wav",
                         "File contains data in an unknown format.");
  Refresh();
  ASSERT_EQ(list_.Takes().size(), 1u);
  EXPECT_EQ(list_.Takes()[0].unreadable, "File contains data in an unknown format.");
}

TEST_F(TakeListTest, RenamesEveryPartAndTheLabelFileTogether) {
  takes_.Add("t.wav", 100);
  takes_.Add("t-0002.wav", 100);
  takes_.folder->Add(std::string(kTakes) + "/t.txt", "labels");
  Refresh();
  std::string reason;
  // The new name has no extension, so the take's own .wav is kept; the label file keeps .txt.
  ASSERT_TRUE(list_.Rename(Named("t.wav"), "interview", reason)) << reason;
  EXPECT_EQ(takes_.folder->Paths(),
            (std::vector<std::string>{"/music/interview-0002.wav", "/music/interview.txt",
                                      "/music/interview.wav"}));
}

TEST_F(TakeListTest, ARenameThatFailsHalfwayPutsTheNamesBack) {
  takes_.Add("t-0001.wav", 100);
  takes_.Add("t-0002.wav", 100);
  Refresh();
  // The first part already has its new name when the second rename fails, so it has to be renamed
  // back.
  takes_.folder->Plan().FailAt(platform::FakeFolder::Call::Rename, 2);
  std::string reason;
  EXPECT_FALSE(list_.Rename(Named("t.wav"), "n.wav", reason));
  EXPECT_NE(reason.find("Permission denied"), std::string::npos) << reason;
  EXPECT_EQ(takes_.folder->Paths(),
            (std::vector<std::string>{"/music/t-0001.wav", "/music/t-0002.wav"}));
}

TEST_F(TakeListTest, RefusesANameTakenOrEmptyAndATakeBeingRecorded) {
  takes_.Add("a.wav", 100);
  const std::string b = takes_.Add("b.wav", 100);
  std::string reason;
  Refresh();
  EXPECT_FALSE(list_.Rename(Named("a.wav"), "b.wav", reason));
  EXPECT_NE(reason.find("exists"), std::string::npos);
  EXPECT_FALSE(list_.Rename(Named("a.wav"), "", reason));
  // A slash would make the name a path into another folder.
  EXPECT_FALSE(list_.Rename(Named("a.wav"), "x/y", reason));

  Refresh(b);
  EXPECT_FALSE(list_.Rename(Named("b.wav"), "c.wav", reason));
  EXPECT_EQ(reason, "it is being recorded");
  EXPECT_FALSE(list_.Delete(Named("b.wav"), reason));
  EXPECT_TRUE(takes_.trash->Moved().empty());
  EXPECT_EQ(takes_.folder->Paths().size(), 2u);
}

TEST_F(TakeListTest, DeleteMovesEveryFileToTheTrashAndSaysWhichCouldNot) {
  takes_.Add("t-0001.wav", 100);
  takes_.Add("t-0002.wav", 100);
  takes_.folder->Add(std::string(kTakes) + "/t.txt", "labels");
  Refresh();
  std::string reason;
  ASSERT_TRUE(list_.Delete(Named("t.wav"), reason)) << reason;
  EXPECT_EQ(takes_.trash->Moved(),
            (std::vector<std::string>{"/music/t-0001.wav", "/music/t-0002.wav", "/music/t.txt"}));

  takes_.Add("u.wav", 100);
  Refresh();
  // Planned only after the first deletion, so that one runs undisturbed and the next meets the
  // full trash.
  takes_.trash->Plan().FailAt(platform::FakeTrash::Call::Move, 1);
  EXPECT_FALSE(list_.Delete(Named("u.wav"), reason));
  EXPECT_EQ(reason, "the trash is full");
}

} // namespace
} // namespace corbelle
