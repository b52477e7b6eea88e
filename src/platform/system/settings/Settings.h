#pragma once

#include <optional>
#include <string>

namespace corbelle::platform {

// The user's remembered settings: text values under keys such as "Output/Rate", kept in the
// user's configuration folder between runs.
//
// Reading never fails: a key the store does not hold, or holds as something other than one line
// of text, has no value, and the caller keeps its default. SetValue and Clear change the copy in
// memory; Sync writes it, replacing the stored file whole (a new file beside it, then a rename),
// so a crash at any moment leaves either the old file or the new one, never a mix.
class Settings {
public:
  virtual ~Settings() = default;
  virtual std::optional<std::string> Value(const std::string& key) const = 0;
  virtual void SetValue(const std::string& key, const std::string& value) = 0;
  virtual void Clear() = 0;
  // False when the file could not be written; the copy in memory stays and the next Sync tries
  // again.
  virtual bool Sync() = 0;
  // Why the stored file could not be read as a whole when the store was opened; "" when it could.
  virtual std::string ReadProblem() const = 0;
  // Where a damaged file was kept when the store was opened (its name with ".bad", beside it),
  // or "" when the file was whole or could not be moved. The values that could be read from it
  // are the store's until Clear; the next Sync writes a new file.
  virtual std::string KeptAs() const = 0;
};

} // namespace corbelle::platform
