// The file backend on the local file system.
#include "EncoderTestSupport.h"

#include "platform/system/file/PosixFileSystem.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace corbelle::platform {
namespace {

using Origin = File::Origin;

// What the save dialog asks before it opens a folder or replaces a file.
TEST(PosixFileTest, ExistsAndIsFolderFollowLinksAndTakeAClosingSlash) {
  test::TempDir dir;
  test::WriteBytes(dir.File("take.wav"), {1});
  ASSERT_EQ(0, ::symlink(dir.Path().c_str(), dir.File("to-folder").c_str()));
  ASSERT_EQ(0, ::symlink(dir.File("gone").c_str(), dir.File("dangling").c_str()));
  const struct {
    std::string name;
    bool exists;
    bool folder;
  } cases[] = {
      {dir.Path(), true, true},
      {dir.Path() + "/", true, true},
      {dir.File("take.wav"), true, false},
      {dir.File("take.wav") + "/", false, false},
      {dir.File("to-folder"), true, true},
      {dir.File("dangling"), false, false},
      {dir.File("gone"), false, false},
      {"", false, false},
  };
  PosixFileSystem files;
  for (const auto& c : cases) {
    EXPECT_EQ(files.Exists(c.name), c.exists) << "'" << c.name << "'";
    EXPECT_EQ(files.IsFolder(c.name), c.folder) << "'" << c.name << "'";
  }
}

TEST(PosixFileTest, WritesSeeksAndMeasuresWithSixtyFourBitOffsets) {
  test::TempDir dir;
  const std::string path = dir.File("f.bin");
  test::WriteBytes(path, std::vector<std::uint8_t>(10, 0xFF));
  PosixFileSystem files;
  std::string reason;
  auto replacement = files.Replace(path, reason);
  ASSERT_NE(nullptr, replacement) << reason;
  auto file = replacement->TakeFile();
  ASSERT_NE(nullptr, file);
  EXPECT_EQ(0, file->Size()); // a new file beside the old one

  const std::uint8_t bytes[] = {1, 2, 3, 4};
  EXPECT_EQ(4, file->Write(bytes, 4));
  EXPECT_EQ(4, file->Position());
  EXPECT_EQ(1, file->Seek(1, Origin::Begin));
  EXPECT_EQ(2, file->Write(bytes, 2));
  EXPECT_EQ(2, file->Seek(-1, Origin::Current));
  EXPECT_EQ(4, file->Seek(0, Origin::End));

  constexpr std::int64_t kFiveGiB = std::int64_t{5} << 30; // sparse: no disk space taken
  EXPECT_EQ(kFiveGiB, file->Seek(kFiveGiB, Origin::Begin));
  EXPECT_EQ(1, file->Write(bytes, 1));
  EXPECT_EQ(kFiveGiB + 1, file->Size());
  EXPECT_EQ(kFiveGiB + 1, file->Position());
  // Cut back to what was written first; the position stays.
  EXPECT_TRUE(file->Truncate(4));
  EXPECT_EQ(4, file->Size());
  EXPECT_EQ(kFiveGiB + 1, file->Position());
  EXPECT_EQ("", file->Error());
  EXPECT_EQ(test::ReadBytes(path).size(), 10u) << "the old file until the commit";
  ASSERT_TRUE(replacement->Commit(reason)) << reason;
  EXPECT_TRUE(file->Close());

  EXPECT_FALSE(file->Close());
  EXPECT_EQ(-1, file->Write(bytes, 1));
  EXPECT_EQ(-1, file->Size());
  EXPECT_EQ(-1, file->Seek(0, Origin::Begin));
  std::ifstream in(path, std::ios::binary);
  char head[4] = {};
  in.read(head, 4);
  EXPECT_EQ(std::string("\x01\x01\x02\x04", 4), std::string(head, 4));
}

// A folder, a socket, a link that leads nowhere and a file of two names are refused with the
// reason; a device is written in place, its failures with their reason.
TEST(PosixFileTest, RefusalsAndFailedWritesSayTheSystemsReason) {
  test::TempDir dir;
  test::WriteBytes(dir.File("plain"), {1});
  ASSERT_EQ(0, ::link(dir.File("plain").c_str(), dir.File("second-name").c_str()));
  ASSERT_EQ(0, ::symlink(dir.File("gone/take.wav").c_str(), dir.File("dangling").c_str()));
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = dir.File("socket");
  socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(0, ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address));
  PosixFileSystem files;
  const struct {
    std::string name;
    const char* reason;
  } refused[] = {
      {dir.File("no/such/folder.wav"), "No such file or directory"},
      {dir.Path(), "Is a directory"},
      {socketPath, "a socket, which takes no sound file"},
      {dir.File("dangling"),
       "a symbolic link whose file cannot be reached: No such file or directory"},
      {dir.File("second-name"), "the file has 2 names (hard links), which a new file in its "
                                "place would part; write to another name"},
  };
  for (const auto& c : refused) {
    std::string reason;
    EXPECT_EQ(nullptr, files.Replace(c.name, reason)) << c.name;
    EXPECT_EQ(reason, c.reason) << c.name;
  }
  ::close(socket);
  EXPECT_EQ(test::ReadBytes(dir.File("plain")), std::vector<std::uint8_t>{1});
  EXPECT_EQ(files.WhyNotCreateIn(dir.File("missing")), "No such file or directory");
  EXPECT_EQ(files.WhyNotCreateIn(dir.File("plain")), "Not a directory");
  EXPECT_EQ(files.WhyNotCreateIn(dir.Path()), "");

  // A device is written in place, committed from the start; its writes fail with the reason.
  std::string reason;
  auto device = files.Replace("/dev/full", reason);
  ASSERT_NE(nullptr, device) << reason;
  EXPECT_TRUE(device->Committed());
  EXPECT_EQ(device->WrittenName(), "/dev/full");
  auto full = device->TakeFile();
  const std::uint8_t bytes[] = {1, 2};
  EXPECT_EQ(-1, full->Write(bytes, 2));
  EXPECT_EQ("No space left on device", full->Error());
  EXPECT_EQ(0, full->Write(bytes, 0));
}

// The lock belongs to the open file, so a second open refuses even in the same process, and the
// file it refuses is left as the first writer has it until that one closes it.
TEST(PosixFileTest, AHeldFileIsRefusedUnchangedUntilItsWriterClosesIt) {
  test::TempDir dir;
  const std::string path = dir.File("take.wav");
  PosixFileSystem files;
  std::string reason;
  auto replacement = files.Replace(path, reason);
  ASSERT_NE(nullptr, replacement) << reason;
  auto first = replacement->TakeFile();
  const std::uint8_t bytes[] = {1, 2, 3};
  ASSERT_EQ(3, first->Write(bytes, 3));

  // Held before the new file takes the name and after.
  for (const bool committed : {false, true}) {
    if (committed) {
      ASSERT_TRUE(replacement->Commit(reason)) << reason;
    }
    bool created = true;
    reason.clear();
    EXPECT_EQ(nullptr, files.OpenHeld(path, created, reason));
    EXPECT_EQ(reason, FileSystem::kHeldByAnother);
    reason.clear();
    EXPECT_EQ(nullptr, files.Replace(path, reason));
    EXPECT_EQ(reason, FileSystem::kHeldByAnother);
  }
  EXPECT_EQ(test::ReadBytes(path), std::vector<std::uint8_t>({1, 2, 3}));

  ASSERT_TRUE(first->Close());
  bool created = true;
  auto second = files.OpenHeld(path, created, reason);
  ASSERT_NE(nullptr, second) << reason;
  EXPECT_FALSE(created);
  EXPECT_EQ(3, second->Size()); // held, not emptied
}

} // namespace
} // namespace corbelle::platform
