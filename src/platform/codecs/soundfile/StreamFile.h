#pragma once

#include "platform/system/file/File.h"

#include <cstdint>
#include <memory>
#include <string>

namespace corbelle::platform {

// The file a writer appends its stream to as the codec hands it out, counting the bytes the file
// took. After the first refusal (a full disk, a write error) it takes nothing more, so what is on
// the disk ends where the stream was still whole.
class StreamFile {
public:
  void Open(std::unique_ptr<File> file);
  bool IsOpen() const { return file_ != nullptr; }
  // Whether Rewrite can come back (a regular file); a pipe or a device takes a stream.
  bool Rewritable() const { return file_ && file_->Rewritable(); }
  // Appends count bytes; false once the file took fewer, this time or before.
  bool Append(const void* data, std::int64_t count);
  // Writes count bytes over those from byte at on (a header the stream comes back to), and goes
  // on at the end; false when they did not all reach the file, and nothing more is appended.
  bool Rewrite(std::uint64_t at, const void* data, std::int64_t count);
  // Marks the stream as broken by its writer (a codec failure): nothing more is appended.
  void Fail() { failed_ = true; }
  bool Failed() const { return failed_; }
  // The file's reason for the write it refused, kept past the close; "" for none.
  const std::string& Error() const { return error_; }
  std::uint64_t Bytes() const { return bytes_; }
  // Closes and lets go of the file; false when its close failed.
  bool Close();

private:
  std::unique_ptr<File> file_;
  bool Refused(bool refused);

  std::uint64_t bytes_ = 0;
  bool failed_ = false;
  std::string error_;
};

} // namespace corbelle::platform
