// A settings file of arbitrary bytes, read as the program reads its own at start-up: through
// QSettings and the checks of every value. Whatever the file holds, what the checks let through
// is written back and read again unchanged, with nothing more for the event log.
#include "platform/eventlog/FakeEventLog.h"
#include "platform/file/FakeFileSystem.h"
#include "platform/settings/QtSettingsStore.h"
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

const std::string& Path() {
  static const std::string path =
      std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
      "/corbelle-settings-fuzz-" + std::to_string(getpid()) + ".conf";
  return path;
}

corbelle::Remembered Load(const std::shared_ptr<corbelle::platform::EventLog>& log) {
  auto files = std::make_shared<corbelle::platform::FakeFileSystem>();
  files->AddFolder("/home/ann/Music");
  auto store = std::make_shared<corbelle::platform::QtSettingsStore>(Path());
  return corbelle::RememberedSettings(store, log, files).Load();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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
  std::remove(Path().c_str());
  return 0;
}
