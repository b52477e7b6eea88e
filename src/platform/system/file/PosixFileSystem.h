#pragma once

#include "platform/system/file/FileSystem.h"

#include <functional>

namespace corbelle::platform {

// Files of the local file system, 64-bit offsets, mode 0644 for new files. A file is held by an
// open file description lock (F_OFD_SETLK) on its whole length: it belongs to the open file, not
// to the process, so even two opens in one process exclude each other, and it ends with the
// close. A file system that keeps no locks still takes the recording, unguarded. A device or a
// pipe is held by no one.
//
// The name "-" is standard output, written in place as a stream.
class PosixFileSystem final : public FileSystem {
public:
  std::unique_ptr<File> OpenHeld(const std::string& name, bool& created,
                                 std::string& reason) override;
  std::unique_ptr<FileReplacement> Replace(const std::string& name, std::string& reason) override;
  bool Remove(const std::string& name) override;
  bool Exists(const std::string& name) const override;
  bool IsFolder(const std::string& name) const override;
  bool IsDeviceOrPipe(const std::string& name) const override;
  std::string WhyNotCreateIn(const std::string& folder) const override;

  // Under a file size limit the kernel ends the process at the first write past it, before any
  // caller can keep what was written; ignoring that signal makes such a write fail instead.
  // Process-wide, so called once at start-up.
  static void FailWritesPastSizeLimit();
  // The same for a write into a pipe whose reader has gone ("Broken pipe").
  static void FailWritesIntoClosedPipes();
  // A wait of the program's own files, for a program to open a pipe to read or to take what
  // fills it, ends once stopRequested answers true (a pipe's open at once, a full pipe after a
  // second without progress). Process-wide, as the requests to stop are; called once.
  static void EndWaitsWhen(std::function<bool()> stopRequested);
};

} // namespace corbelle::platform
