#pragma once

#include <cstdint>
#include <string>

namespace corbelle::platform {

// An open file. Sizes and positions are 64-bit throughout.
class File {
public:
  enum class Origin { Begin, Current, End };

  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  virtual ~File() = default;

  // Bytes that reached the file: count when all did, fewer when the file took only part of them,
  // -1 when the write failed before any byte.
  virtual std::int64_t Write(const void* data, std::int64_t count) = 0;
  // The new position, or -1 when the position cannot be moved there.
  virtual std::int64_t Seek(std::int64_t distance, Origin origin) = 0;
  virtual std::int64_t Position() = 0;
  // The file's length in bytes, -1 when it cannot be read.
  virtual std::int64_t Size() = 0;
  // Cuts the file (or extends it with zeros) to size bytes; the position stays where it was.
  virtual bool Truncate(std::int64_t size) = 0;
  // Gives the file back; later calls fail. Destruction closes a file still open.
  virtual bool Close() = 0;
  // The system's reason for the last call that failed or fell short ("No space left on
  // device"); empty while none has.
  virtual std::string Error() const = 0;
  // Whether what was written stays there to be measured, cut and written over (a header brought
  // up to date): a regular file. A device, a pipe or a terminal takes a stream, byte after byte.
  virtual bool Rewritable() const = 0;
};

} // namespace corbelle::platform
