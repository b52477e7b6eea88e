#pragma once

#include <cstdio>
#include <string>

namespace corbelle::test {

// What a shell command prints on standard output and standard error together; the tests use it
// to read the sound server's own view (pactl) beside what the program reports.
inline std::string CommandOutput(const std::string& command) {
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return output;
  char chunk[512];
  while (std::fgets(chunk, sizeof chunk, pipe) != nullptr)
    output += chunk;
  pclose(pipe);
  return output;
}

} // namespace corbelle::test
