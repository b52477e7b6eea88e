/*
 * Exercises moving files to a trash that keeps the content under files and a .trashinfo record
 * under info. The tests write a file, move it through a trash built with a fixed clock, then read
 * both folders back from disk, so the record can be compared as exact text. The second fixture
 * repeats this across a filesystem boundary, which needs a writable /dev/shm on another device
 * than the temporary folder and skips otherwise. Since those tests write outside their own
 * temporary folders, they note the paths for TearDown to remove.
 */
#include "platform/system/trash/FreedesktopTrash.h"
#include "platform/system/trash/TrashInfo.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace corbelle::platform {
namespace {

namespace fs = std::filesystem;

// tm_year counts from 1900 and tm_mon from 0, so month 2 is March and the whole reads
// 2024-03-07T09:05:03.
std::tm FixedTime() {
  std::tm time{};
  time.tm_year = 2024 - 1900;
  time.tm_mon = 2;
  time.tm_mday = 7;
  time.tm_hour = 9;
  time.tm_min = 5;
  time.tm_sec = 3;
  return time;
}

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison.
std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The temporary stream closes at the end of the statement, so the text is written out before a
// test moves the file.
void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

class TrashTest : public ::testing::Test {
protected:
  std::string Trash() const { return home_.File("Trash"); }
  // Each call builds a new trash object, so names taken by earlier moves can be known only from
  // the folder on disk.
  FreedesktopTrash MakeTrash(uid_t uid = getuid()) const {
    return FreedesktopTrash(Trash(), uid, &FixedTime);
  }

  test::TempDir home_;
  test::TempDir takes_;
};

TEST_F(TrashTest, MovesTheFileWithItsPlaceAndTime) {
  Write(takes_.File("take one.wav"), "RIFF");
  std::string reason;
  ASSERT_TRUE(MakeTrash().Move(takes_.File("take one.wav"), reason)) << reason;

  EXPECT_FALSE(fs::exists(takes_.File("take one.wav")));
  EXPECT_EQ(Read(Trash() + "/files/take one.wav"), "RIFF");
  EXPECT_EQ(Read(Trash() + "/info/take one.wav.trashinfo"),
            "[Trash Info]\nPath=" + TrashInfo::PercentEncoded(takes_.File("take one.wav")) +
                "\nDeletionDate=2024-03-07T09:05:03\n");
  // The expected record above is built with the same encoder, so this checks the space against a
  // literal.
  EXPECT_NE(TrashInfo::PercentEncoded(takes_.File("take one.wav")).find("take%20one.wav"),
            std::string::npos);
}

TEST_F(TrashTest, ANameAlreadyInTheTrashGetsANumber) {
  for (const char* content : {"first", "second", "third"}) {
    Write(takes_.File("take.wav"), content);
    std::string reason;
    ASSERT_TRUE(MakeTrash().Move(takes_.File("take.wav"), reason)) << reason;
  }
  // The first file keeps its name; later ones count from 2, with the number before the extension.
  EXPECT_EQ(Read(Trash() + "/files/take.wav"), "first");
  EXPECT_EQ(Read(Trash() + "/files/take.2.wav"), "second");
  EXPECT_EQ(Read(Trash() + "/files/take.3.wav"), "third");
  // The records keep the original path, not the numbered name. The search uses the path unencoded,
  // so it relies on a temporary folder whose path needs no encoding.
  for (const char* name : {"take.wav", "take.2.wav", "take.3.wav"})
    EXPECT_NE(
        Read(Trash() + "/info/" + name + ".trashinfo").find("Path=" + takes_.File("take.wav")),
        std::string::npos)
        << name;
}

TEST_F(TrashTest, ALinkGoesAsTheLinkAndAMissingFileIsRefused) {
  Write(takes_.File("target.wav"), "sound");
  fs::create_symlink(takes_.File("target.wav"), takes_.File("link.wav"));
  std::string reason;
  ASSERT_TRUE(MakeTrash().Move(takes_.File("link.wav"), reason)) << reason;
  // is_symlink looks at the link itself, where exists would follow it to the target.
  EXPECT_TRUE(fs::is_symlink(Trash() + "/files/link.wav"));
  EXPECT_EQ(Read(takes_.File("target.wav")), "sound");

  EXPECT_FALSE(MakeTrash().Move(takes_.File("gone.wav"), reason));
  EXPECT_NE(reason.find("gone.wav"), std::string::npos) << reason;
  // A refused move must leave no record without a file.
  EXPECT_FALSE(fs::exists(Trash() + "/info/gone.wav.trashinfo"));
}

// The two UTF-8 bytes of the accented letter are encoded one by one, and a percent sign becomes
// %25, while slashes stay.
TEST(TrashInfoTest, EncodesWhatAUrlPathCannotHold) {
  const struct {
    const char* path;
    const char* encoded;
  } cases[] = {
      {"/music/take-0001.wav", "/music/take-0001.wav"},
      {"/music/a b%c.wav", "/music/a%20b%25c.wav"},
      {"/music/caf\xc3\xa9#1.flac", "/music/caf%C3%A9%231.flac"},
      {"relative/x~y_z.ogg", "relative/x~y_z.ogg"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TrashInfo::PercentEncoded(c.path), c.encoded) << c.path;
}

// A second filesystem where the test may write: /dev/shm, where it is one.
class VolumeTrashTest : public TrashTest {
protected:
  void SetUp() override {
    struct stat shm {
    }, tmp{};
    if (stat("/dev/shm", &shm) != 0 || stat(takes_.Path().c_str(), &tmp) != 0 ||
        shm.st_dev == tmp.st_dev || access("/dev/shm", W_OK) != 0)
      GTEST_SKIP() << "no second writable filesystem at /dev/shm";
    // mkdtemp replaces the X's in place, so this must be a writable array.
    char pattern[] = "/dev/shm/corbelle-trash-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    volume_ = pattern;
  }
  // Runs after a skip or failure in SetUp too, when volume_ is still empty.
  void TearDown() override {
    std::error_code ignored;
    if (!volume_.empty()) fs::remove_all(volume_, ignored);
    for (const std::string& made : made_)
      fs::remove_all(made, ignored);
  }

  std::string volume_;
  std::vector<std::string> made_;
};

TEST_F(VolumeTrashTest, AFileOnAnotherFilesystemGoesToThatVolumesTrash) {
  // Borrows the unique folder name, so the file meets no namesake in a trash that outlives the
  // test.
  const std::string name = fs::path(volume_).filename().string() + "-take.wav";
  const std::string file = "/dev/shm/" + name;
  Write(file, "volume");
  const std::string trash = "/dev/shm/.Trash-" + std::to_string(getuid());
  // Must be asked before the move: a trash that was already there is kept, and only this test's
  // entries are removed from it.
  const bool existed = fs::exists(trash);
  std::string reason;
  const bool moved = MakeTrash().Move(file, reason);
  // Noted before the assertion, which returns on failure, so cleanup still happens.
  if (!existed) made_.push_back(trash);
  made_.push_back(file);
  ASSERT_TRUE(moved) << reason;
  made_.push_back(trash + "/files/" + name);
  made_.push_back(trash + "/info/" + name + ".trashinfo");

  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(Read(trash + "/files/" + name), "volume");
  // Relative to the volume's top folder, where the volume may be mounted elsewhere next time.
  EXPECT_NE(Read(trash + "/info/" + name + ".trashinfo").find("\nPath=" + name + "\n"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(Trash() + "/files/" + name));
}

TEST_F(VolumeTrashTest, AVolumeWithoutATrashOfTheUsersRefusesAndKeepsTheFile) {
  // Another user's trash folder, which this one can neither own nor make its own.
  const uid_t stranger = getuid() + 4242;
  const std::string trash = "/dev/shm/.Trash-" + std::to_string(stranger);
  const std::string file = volume_ + "/take.wav";
  Write(file, "kept");
  std::string reason;
  const bool moved = MakeTrash(stranger).Move(file, reason);
  made_.push_back(trash);
  EXPECT_FALSE(moved);
  EXPECT_NE(reason.find("another filesystem"), std::string::npos) << reason;
  EXPECT_EQ(Read(file), "kept");
}

} // namespace
} // namespace corbelle::platform
