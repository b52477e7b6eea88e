#include "platform/codecs/soundfile/SoundFileWriters.h"

#include "platform/codecs/soundfile/Mp3StreamWriter.h"
#include "platform/codecs/soundfile/OggVorbisWriter.h"
#include "platform/codecs/soundfile/SndfileWriter.h"
#include "platform/codecs/soundfile/SoundFileWriterByType.h"

namespace corbelle::platform {

// The conversion manager is no longer needed here (MP3 files come from LAME itself); the
// composition roots still hand it over.
std::shared_ptr<SoundFileWriter> MakeSoundFileWriter(std::shared_ptr<Acm>) {
  auto writers = std::make_shared<SoundFileWriterByType>();
  const auto sndfile = std::make_shared<SndfileWriter>();
  for (const auto type : SndfileWriter::Types())
    writers->Add(type, sndfile);
  writers->Add(SoundFileType::Vorbis, std::make_shared<OggVorbisWriter>());
  writers->Add(SoundFileType::Mp3, std::make_shared<Mp3StreamWriter>());
  return writers;
}

} // namespace corbelle::platform
