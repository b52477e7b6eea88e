#pragma once

#include "platform/codecs/acm/Acm.h"
#include "platform/codecs/soundfile/SoundFileWriter.h"

#include <memory>

namespace corbelle::platform {

// The program's sound-file writer: libsndfile for FLAC and Opus, libvorbis for Ogg Vorbis, LAME
// for MP3. acm is not used.
std::shared_ptr<SoundFileWriter> MakeSoundFileWriter(std::shared_ptr<Acm> acm);

} // namespace corbelle::platform
