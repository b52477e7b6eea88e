#pragma once

#include <map>
#include <optional>
#include <string>

namespace corbelle::test {

// Environment variables set for a while: each one keeps the value it had before its first change
// here, and gets it back (or is removed again) when this object ends or Restore() runs. The
// environment belongs to the whole process; a test that changes it runs alone in its process.
class ScopedEnv {
public:
  ScopedEnv() = default;
  ~ScopedEnv() { Restore(); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  void Set(const std::string& name, const std::string& value);
  void Unset(const std::string& name);
  void Restore();

private:
  void Remember(const std::string& name);

  std::map<std::string, std::optional<std::string>> saved_;
};

} // namespace corbelle::test
