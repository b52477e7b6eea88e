// corbelle-fx INPUT.wav OUTPUT.wav [options]: the recorder's live effects, offline.
#include "corbelle-fx/FxOptions.h"
#include "corbelle-fx/FxProcessor.h"
#include "corbelle-fx/PendingOutput.h"
#include "encoder/FileTypeEncoder.h"
#include "options/CommandLine.h"
#include "platform/codecs/acm/AvStreamKind.h"
#include "platform/codecs/soundfile/SoundFileWriters.h"
#include "platform/system/file/PosixFileSystem.h"

#include <cstdio>
#include <iostream>

int main(int argc, char** argv) {
  // A file size limit then makes the output's write fail with a message, not end the tool.
  corbelle::platform::PosixFileSystem::FailWritesPastSizeLimit();
  corbelle::fx::PendingOutput::CleanUpOnInterrupt();
  using corbelle::fx::FxOptions;
  std::string error;
  const auto options = FxOptions::Parse(
      std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc - 1)), error);
  if (!options) {
    std::cerr << FxOptions::UsageMessage(error);
    return corbelle::options::CommandLine::kUsageExit;
  }
  if (options->help) {
    std::cout << FxOptions::HelpText();
    return 0;
  }
  // The tool's composition root: files on disk, every codec, every file type.
  const auto files = std::make_shared<corbelle::platform::PosixFileSystem>();
  const auto acm = corbelle::platform::MakeCodecAcm();
  corbelle::FileTypeEncoder encoder(std::make_unique<corbelle::EncoderWAV>(files, acm),
                                    std::make_unique<corbelle::SoundFileEncoder>(
                                        files, acm, corbelle::platform::MakeSoundFileWriter(acm)));
  corbelle::fx::FxProcessor processor(std::cerr, encoder, *files);
  const int status = processor.Run(*options);
  if (status == 0 && options->stats) {
    const auto& s = processor.Stats();
    std::fprintf(stderr,
                 "samples processed: %lld (%lld frames)\nseconds: %.3f of audio in %.3f\n"
                 "real-time factor: %.1f\n",
                 static_cast<long long>(s.samples), static_cast<long long>(s.frames),
                 s.audioSeconds, s.wallSeconds,
                 s.wallSeconds > 0 ? s.audioSeconds / s.wallSeconds : 0.0);
  }
  return status;
}
