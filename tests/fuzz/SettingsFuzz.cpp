// A settings file of arbitrary bytes, read as the program reads its own at start-up: through
// QSettings and the checks of every value. Whatever the file holds, what the checks let through
// is written back and read again unchanged, with nothing more for the event log.
#include "platform/system/eventlog/FakeEventLog.h"
#include "platform/system/file/FakeFileSystem.h"
#include "platform/system/settings/QtSettingsStore.h"
#include "settings/RememberedSettings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// A new name for every input: QSettings keeps a file it has read for the next reader of the same
// name, and would take a rewrite within the same second and of the same size for the old file.
std::string path;

void RemoveFile() {
  std::remove(path.c_str());
  std::remove((path + ".lock").c_str()); // QSettings' lock beside the file
  std::remove((path + ".bad").c_str());  // a damaged input, kept aside
}

void NextPath() {
  static unsigned inputs = 0;
  static const int removedAtExit = std::atexit(RemoveFile);
  (void)removedAtExit;
  RemoveFile();
  // In memory where the system offers it: every write of the settings waits for the disk.
  static const std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm"
                                    : std::getenv("TMPDIR")       ? std::getenv("TMPDIR")
                                                                  : "/tmp";
  path = folder + "/corbelle-settings-fuzz-" + std::to_string(getpid()) + "-" +
         std::to_string(++inputs) + ".conf";
}

const std::string& Path() { return path; }

corbelle::Remembered Load(const std::shared_ptr<corbelle::platform::EventLog>& log) {
  auto files = std::make_shared<corbelle::platform::FakeFileSystem>();
  files->AddFolder("/home/ann/Music");
  auto store = std::make_shared<corbelle::platform::QtSettingsStore>(Path());
  return corbelle::RememberedSettings(store, log, files).Load();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  NextPath();
  if (FILE* file = std::fopen(Path().c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  auto log = std::make_shared<corbelle::platform::FakeEventLog>();
  const corbelle::Remembered loaded = Load(log);
  {
    auto files = std::make_shared<corbelle::platform::FakeFileSystem>();
    auto store = std::make_shared<corbelle::platform::QtSettingsStore>(Path());
    store->Clear();
    corbelle::RememberedSettings(store, log, files).Save(loaded);
  }
  auto again = std::make_shared<corbelle::platform::FakeEventLog>();
  Require(Load(again) == loaded);
  Require(again->Lines().empty());
  return 0;
}
