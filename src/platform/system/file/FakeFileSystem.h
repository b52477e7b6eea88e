#pragma once

#include "platform/system/FailurePlan.h"
#include "platform/system/file/FileSystem.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace corbelle::platform {

// Files held in memory, for tests: a log of every call, and failures forced where a test needs
// them (no file created, the n-th write failing, a disk that takes only so many bytes, a file
// another program holds). A file is held from OpenHeld to its close, as the real one's lock.
class FakeFileSystem final : public FileSystem {
public:
  enum class Call { Create, Write, Rename };

  struct State {
    std::map<std::string, std::vector<std::uint8_t>> files;
    std::set<std::string> folders;
    std::set<std::string> readOnlyFolders;
    std::set<std::string> held; // open files and those HoldElsewhere named
    std::set<std::string> hardLinked;
    std::set<std::string> devices;
    std::vector<std::string> log;
    FailurePlan<Call> failures;
    std::int64_t byteBudget = -1; // bytes the disk still takes; -1 = no end
    int openFiles = 0;
  };

  FakeFileSystem() : state_(std::make_shared<State>()) {}

  std::unique_ptr<File> OpenHeld(const std::string& name, bool& created,
                                 std::string& reason) override;
  // Refused as OpenHeld refuses (a failed Create, a folder, a read-only folder, a held file) and
  // a file of hard links (AddHardLinked); Rename fails the commit.
  std::unique_ptr<FileReplacement> Replace(const std::string& name, std::string& reason) override;
  bool Remove(const std::string& name) override;
  bool Exists(const std::string& name) const override;
  bool IsFolder(const std::string& name) const override;
  bool IsDeviceOrPipe(const std::string& name) const override {
    return state_->devices.count(name) != 0;
  }
  std::string WhyNotCreateIn(const std::string& folder) const override;

  // Makes a file (empty, or with those bytes) or a folder exist without a call of the recorder.
  void AddFile(const std::string& name, std::vector<std::uint8_t> bytes = {}) {
    state_->files[name] = std::move(bytes);
  }
  void AddFolder(const std::string& name) { state_->folders.insert(name); }
  // A folder that exists but takes no new file, as /usr/bin for a user.
  void AddReadOnlyFolder(const std::string& name) {
    AddFolder(name);
    state_->readOnlyFolders.insert(name);
  }
  // Another program holds the file, as a second recorder finds it.
  void HoldElsewhere(const std::string& name) { state_->held.insert(name); }
  bool IsHeld(const std::string& name) const { return state_->held.count(name) != 0; }
  // A device that takes a stream (as /dev/null or a pipe does): written in place, its bytes kept.
  void AddDevice(const std::string& name) {
    AddFile(name);
    state_->devices.insert(name);
  }
  // The file has another name too, which a replacement would part from it.
  void AddHardLinked(const std::string& name) {
    AddFile(name);
    state_->hardLinked.insert(name);
  }
  // The occurrence-th call of that kind from now on (1 = the next) fails: no file is created, the
  // write (counted over all files) writes nothing and reports an error.
  void FailAt(Call call, int occurrence = 1) { state_->failures.FailAt(call, occurrence); }
  // The writes after this many further bytes come back short, then fail with "No space left on
  // device"; bytes written over a file's own take no new room.
  void LimitBytes(std::int64_t bytes) { state_->byteBudget = bytes; }

  const std::vector<std::string>& Log() const { return state_->log; }
  bool HasFile(const std::string& name) const { return state_->files.count(name) != 0; }
  const std::vector<std::uint8_t>& Contents(const std::string& name) const {
    return state_->files.at(name);
  }
  int OpenFiles() const { return state_->openFiles; }
  // The name a replacement of name writes under until its commit.
  static std::string TemporaryFor(const std::string& name);

private:
  bool Hold(const std::string& name, bool& created, std::string& reason);

  std::shared_ptr<State> state_;
};

} // namespace corbelle::platform
