// corbelle-fx on an input file of arbitrary bytes, every effect switched on. Whatever the bytes,
// the tool either writes a complete file or refuses with a message; it never crashes, hangs or
// touches memory it does not own.
#include "corbelle-fx/FxOptions.h"
#include "corbelle-fx/FxProcessor.h"
#include "encoder/EncoderWAV.h"
#include "platform/codecs/acm/StreamRegistry.h"
#include "platform/system/file/PosixFileSystem.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

const std::string& WorkFolder() {
  // One folder per process: libFuzzer's parallel jobs must not share their files.
  static const std::string folder = [] {
    const char* shm = "/dev/shm";
    const std::string base = std::filesystem::is_directory(shm)
                                 ? std::string(shm)
                                 : std::filesystem::temp_directory_path().string();
    std::string path = base + "/corbelle-fuzz-fx-" + std::to_string(::getpid());
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input = WorkFolder() + "/in.wav";
  const std::string output = WorkFolder() + "/out.wav";
  {
    std::ofstream file(input, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const char* const args[] = {input.c_str(),    output.c_str(), "--amplify",     "6",
                              "--echo",         "250:0.5",      "--phase-shift", "--eq",
                              "3,-2,0,4,-6,1,2"};
  std::string error;
  const auto options = corbelle::fx::FxOptions::Parse(args, error);
  if (!options) {
    std::fprintf(stderr, "fuzz_fx_input: the fixed options are refused: %s\n", error.c_str());
    std::abort();
  }
  std::ostringstream messages;
  const auto files = std::make_shared<corbelle::platform::PosixFileSystem>();
  corbelle::EncoderWAV encoder(files, corbelle::platform::MakeSystemAcm());
  corbelle::fx::FxProcessor(messages, encoder, *files).Run(*options);
  std::filesystem::remove(output);
  return 0;
}
