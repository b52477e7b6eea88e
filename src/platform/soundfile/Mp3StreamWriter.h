#pragma once

#include "platform/acm/Acm.h"
#include "platform/soundfile/SoundFileWriter.h"
#include "platform/soundfile/StreamFile.h"

#include <memory>
#include <vector>

namespace corbelle::platform {

// MP3 files from the conversion manager's MP3 stream (LAME through the codec library, the encoder
// MP3 in WAV already uses), after an ID3v2.4 tag: libsndfile's own MP3 writer measured more than
// twice the processor time of the same LAME, about 2 dB quieter than its input, and dated by the
// year alone. Each block's frames are appended as the stream makes them.
class Mp3StreamWriter final : public SoundFileWriter {
public:
  explicit Mp3StreamWriter(std::shared_ptr<Acm> acm) : acm_(std::move(acm)) {}
  ~Mp3StreamWriter() override;
  Mp3StreamWriter(const Mp3StreamWriter&) = delete;
  Mp3StreamWriter& operator=(const Mp3StreamWriter&) = delete;

  Status Open(std::unique_ptr<File> file, const SoundFileSetup& setup) override;
  Status Write(const std::int16_t* frames, std::int64_t count) override;
  std::uint64_t Bytes() const override { return file_.Bytes(); }
  // LAME's delay and look-ahead, the frame it is filling, the part of one waiting in the source
  // buffer and the padding its last frames add at the close: a 4 s take closed 167 bytes past a
  // forecast that allowed four frames, so eight are allowed.
  std::int64_t FramesHeldAtMost() const override { return 8 * 1152; }
  Status Close() override;
  bool IsOpen() const override { return file_.IsOpen(); }

  // The ID3v2.4 tag of title (TIT2), date (TDRC, to the second) and encoder (TSSE), in UTF-8.
  static std::vector<std::uint8_t> Id3Tag(const SoundFileTags& tags);

private:
  bool OpenStream(const SoundFileSetup& setup);
  Status Convert(std::uint32_t bytes, unsigned flags);
  Status Append(const void* data, std::int64_t count);

  std::shared_ptr<Acm> acm_;
  std::unique_ptr<AcmStream> stream_;
  AcmStreamHeader header_;
  std::vector<std::uint8_t> source_;
  std::vector<std::uint8_t> destination_;
  // Bytes at the start of source_ that the last conversion left for the next MP3 frame.
  std::uint32_t pending_ = 0;
  std::uint16_t frameBytes_ = 0;
  StreamFile file_;
};

} // namespace corbelle::platform
