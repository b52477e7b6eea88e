#pragma once

#include "platform/acm/Acm.h"
#include "platform/soundfile/SoundFileWriter.h"

#include <memory>

namespace corbelle::platform {

// The program's sound-file writer: libsndfile for FLAC, Ogg Vorbis and Opus, MP3 from acm's
// LAME stream.
std::shared_ptr<SoundFileWriter> MakeSoundFileWriter(std::shared_ptr<Acm> acm);

} // namespace corbelle::platform
