#pragma once

#include <string>

namespace corbelle::test {

// A fresh folder under TMPDIR, removed with everything in it at the end of the test. Each one
// has its own name, so test cases running side by side never share files.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

} // namespace corbelle::test
