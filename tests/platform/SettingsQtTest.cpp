#include "platform/system/eventlog/FakeEventLog.h"
#include "platform/system/file/PosixFileSystem.h"
#include "platform/system/settings/QtSettingsStore.h"
#include "settings/RememberedSettings.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <random>
#include <sys/resource.h>

namespace corbelle {
namespace {

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Writes a large value under a file size limit far smaller: the system ends the program mid-write.
void WriteUnderALimit(const std::string& path) {
  platform::QtSettingsStore store(path);
  store.SetValue("Output/Folder", std::string(256 * 1024, 'x'));
  const rlimit limit{4096, 4096};
  setrlimit(RLIMIT_FSIZE, &limit);
  store.Sync();
  std::exit(0);
}

TEST(QtSettingsStore, IsInTheUsersConfigurationFolder) {
  test::ScopedEnv env;
  env.Set("XDG_CONFIG_HOME", "/home/ann/.cfg");
  EXPECT_EQ(platform::QtSettingsStore::UserPath(), "/home/ann/.cfg/corbelle/corbelle.conf");
}

TEST(QtSettingsStore, ValuesOutliveTheStoreAndItsFolderIsMade) {
  test::TempDir dir;
  const std::string path = dir.File("new/corbelle/corbelle.conf");
  const std::string awkward = "Mic, \"front\" = left; [x]\\ \xc3\xa9t\xc3\xa9 #1";
  {
    platform::QtSettingsStore store(path);
    EXPECT_EQ(store.Value("Input/Line"), std::nullopt);
    store.SetValue("Input/Line", awkward);
    store.SetValue("Output/Rate", "22050");
    ASSERT_TRUE(store.Sync());
  }
  platform::QtSettingsStore again(path);
  EXPECT_EQ(again.ReadProblem(), "");
  EXPECT_EQ(again.Value("Input/Line"), awkward);
  EXPECT_EQ(again.Value("Output/Rate"), "22050");
}

// A hand-edited file may hold lists and typed values where text belongs: none is text.
TEST(QtSettingsStore, OnlyTextIsAValue) {
  test::TempDir dir;
  const std::string path = dir.File("corbelle.conf");
  Write(path, "[Output]\nRate=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x1fQMap)\nFolder=a,b\n"
              "FileType=@ByteArray(wav)\nFormatTag=PCM\n");
  platform::QtSettingsStore store(path);
  EXPECT_EQ(store.Value("Output/Rate"), std::nullopt);
  EXPECT_EQ(store.Value("Output/Folder"), std::nullopt);
  EXPECT_EQ(store.Value("Output/FileType"), std::nullopt);
  EXPECT_EQ(store.Value("Output/FormatTag"), "PCM");
}

// The write goes to a new file renamed over the old one: a program that dies in the middle of
// it (here killed by the file size limit, as a crash would end it) leaves the old file whole.
TEST(QtSettingsStore, AWriteCutShortLeavesTheOldFile) {
  test::TempDir dir;
  const std::string path = dir.File("corbelle.conf");
  {
    platform::QtSettingsStore store(path);
    store.SetValue("Output/Rate", "22050");
    ASSERT_TRUE(store.Sync());
  }
  const std::string before = Contents(path);
  EXPECT_EXIT(WriteUnderALimit(path), ::testing::KilledBySignal(SIGXFSZ), "");
  EXPECT_EQ(Contents(path), before);
  platform::QtSettingsStore after(path);
  EXPECT_EQ(after.Value("Output/Rate"), "22050");
  EXPECT_EQ(after.Value("Output/Folder"), std::nullopt);
}

// A line that is no setting (an unterminated section) among good values: the file is kept as
// corbelle.conf.bad byte for byte, the values read from it are used, and they alone make the new
// file, which reads back whole.
TEST(QtSettingsStore, ADamagedFileIsKeptAsBadAndWhatCouldBeReadIsUsed) {
  test::TempDir dir;
  const std::string path = dir.File("corbelle.conf");
  const std::string damaged = "[Input]\nLine=Mic\n[Effects\nUsed=1\n[Output]\nRate=22050\n";
  Write(path, damaged);
  auto files = std::make_shared<platform::PosixFileSystem>();
  auto log = std::make_shared<platform::FakeEventLog>();
  auto store = std::make_shared<platform::QtSettingsStore>(path);
  EXPECT_EQ(store->KeptAs(), path + ".bad");
  RememberedSettings settings(store, log, files);
  const Remembered loaded = settings.Load();
  EXPECT_EQ(loaded.line, "Mic");
  EXPECT_EQ(loaded.rate, 22050);
  EXPECT_EQ(loaded.effects.used, 1);
  EXPECT_EQ(Contents(path + ".bad"), damaged);
  ASSERT_EQ(log->Lines().size(), 1u);
  EXPECT_NE(log->Lines()[0].find("kept as " + path + ".bad"), std::string::npos) << log->Lines()[0];
  EXPECT_EQ(settings.Notice(), "Damaged settings kept as corbelle.conf.bad");
  platform::QtSettingsStore reread(path);
  EXPECT_EQ(reread.ReadProblem(), "");
  EXPECT_EQ(
      RememberedSettings(std::make_shared<platform::QtSettingsStore>(path), log, files).Load(),
      loaded);
}

// Random bytes, then the same with settings lines among them: the values read are defaults, the
// bytes are kept as they were, and the new file reads back whole.
TEST(QtSettingsStore, ADamagedFileStartsWithDefaultsAndIsReplacedWhole) {
  test::TempDir dir;
  const std::string path = dir.File("corbelle.conf");
  std::mt19937 random(23);
  std::string noise(4096, '\0');
  for (char& c : noise)
    c = static_cast<char>(random());
  auto files = std::make_shared<platform::PosixFileSystem>();
  for (const std::string& bytes :
       {noise, "[Output]\nRate=" + std::string(100000, '9') + "\n" + noise + "\n[Input]\n"}) {
    Write(path, bytes);
    auto log = std::make_shared<platform::FakeEventLog>();
    auto store = std::make_shared<platform::QtSettingsStore>(path);
    RememberedSettings settings(store, log, files);
    const Remembered loaded = settings.Load();
    EXPECT_EQ(loaded, Remembered{});
    EXPECT_TRUE(Contents(path + ".bad") == bytes) << "the damaged file was not kept";
    for (const std::string& line : log->Lines())
      EXPECT_EQ(line.find("could not be written"), std::string::npos) << line;
    Remembered changed;
    changed.rate = 8000;
    settings.Save(changed);
    platform::QtSettingsStore reread(path);
    EXPECT_EQ(reread.ReadProblem(), "");
    EXPECT_EQ(
        RememberedSettings(std::make_shared<platform::QtSettingsStore>(path), log, files).Load(),
        changed);
  }
}

} // namespace
} // namespace corbelle
