#include "support/ScopedEnv.h"

#include <cstdlib>

namespace corbelle::test {

void ScopedEnv::Set(const std::string& name, const std::string& value) {
  Remember(name);
  setenv(name.c_str(), value.c_str(), 1);
}

void ScopedEnv::Unset(const std::string& name) {
  Remember(name);
  unsetenv(name.c_str());
}

void ScopedEnv::Restore() {
  for (const auto& [name, value] : saved_) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  saved_.clear();
}

// Only the first change counts: the value from before it is the one to give back.
void ScopedEnv::Remember(const std::string& name) {
  if (saved_.contains(name)) return;
  const char* old = std::getenv(name.c_str());
  saved_[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
}

} // namespace corbelle::test
