#pragma once

#include "capture/RecorderFakes.h"
#include "encoder/SoundFileEncoder.h"
#include "engine/RecordingEngine.h"
#include "platform/codecs/acm/AvStreamKind.h"
#include "platform/codecs/soundfile/SoundFileWriters.h"
#include "platform/system/file/PosixFileSystem.h"

#include <memory>

namespace corbelle::test {

// The engine with the scripted capture device of fakes and every file type written into real
// files by the program's own codecs and writers, for readers of their own to read back.
inline std::unique_ptr<RecordingEngine> MakeRealFilesEngine(RecorderFakes& fakes) {
  const auto files = std::make_shared<platform::PosixFileSystem>();
  const auto acm = platform::MakeCodecAcm();
  return std::make_unique<RecordingEngine>(
      std::make_unique<WaveInRecorder>(fakes.Platform()),
      std::make_unique<FileTypeEncoder>(
          std::make_unique<EncoderWAV>(files, acm),
          std::make_unique<SoundFileEncoder>(files, acm, platform::MakeSoundFileWriter(acm))),
      fakes.eventLog);
}

} // namespace corbelle::test
