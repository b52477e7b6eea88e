#pragma once

#include "common/TakeFormat.h"
#include "common/WaveFormat.h"
#include "corbelle-fx/FxOptions.h"
#include "dsp/clsDSP.h"
#include "encoder/FileType.h"
#include "encoder/FileTypeEncoder.h"
#include "platform/system/file/FileSystem.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

namespace corbelle::fx {

class SoundFileReader;

struct FxStats {
  std::int64_t samples = 0;
  std::int64_t frames = 0;
  double audioSeconds = 0;
  double wallSeconds = 0;
};

// Runs one file through the effect chain and the WAV writer exactly as a recording runs its
// captured blocks: 5120 samples at a time, chain set to the file's rate and channels, output in
// PCM at the same rate and channels. A file of more than 16 bits is a wide take: its float
// samples run through the chain's float path and go on to a WAV file at its depth, to a FLAC
// file at its depth (24 bits at most) and to the lossy codecs as float; every other file goes
// the 16-bit path. The files are read
// and written kChunkBlocks blocks at a time, which gives the same file with a sixteenth of the
// system calls.
class FxProcessor {
public:
  static constexpr std::size_t kBlockSamples = 5120;
  static constexpr std::size_t kChunkBlocks = 16;

  // The encoder is the tool's one WAV writer, on the same file system; each run opens and
  // closes it.
  FxProcessor(std::ostream& err, FileTypeEncoder& encoder, platform::FileSystem& files)
      : err_(err), encoder_(encoder), files_(files) {}

  // 0 when the output is complete (a note on err when the input ended inside a frame); 1 after
  // a message on err naming the file and the reason.
  int Run(const FxOptions& options);
  const FxStats& Stats() const { return stats_; }

private:
  bool ConfigureChain(const FxOptions& options, std::int32_t rate, std::int32_t channels);
  std::optional<FileType> OutputType(const std::string& name) const;
  bool PrepareWav(const FxOptions& options, const TakeFormat& take, std::string& misfit);
  bool PrepareSound(const FileType& type, const FxOptions& options, const TakeFormat& take,
                    std::string& misfit);
  // The take the input makes: 16-bit, or for a file of more bits a wide take at its depth.
  static TakeFormat TakeOf(const SoundFileReader& reader);
  static platform::OutputCodec SameDepth(SampleFormat captured);
  // Sample: std::int16_t, or float for a wide take.
  template <class Sample>
  bool Encode(SoundFileReader& reader, TakeEncoder& encoder, const FxOptions& options);
  bool Verify(const std::string& written, const FxOptions& options);
  int Fail(const char* action, const std::string& file, const std::string& reason);
  std::string EncoderReason(std::int32_t result) const;

  std::ostream& err_;
  FileTypeEncoder& encoder_;
  platform::FileSystem& files_;
  clsDSP chain_;
  FxStats stats_;
};

} // namespace corbelle::fx
