#pragma once

#include "platform/codecs/acm/AcmStreamBase.h"
#include "platform/codecs/acm/CodecFormats.h"

#include <memory>
#include <vector>

struct AVAudioFifo;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace corbelle::platform {

class AvLibrary;

// 16-bit PCM (or 32-bit float into float) into one codec's format. The source is resampled and
// remixed to the output's rate and channels, gathered into the codec's frames, and each packet the
// codec returns is one whole output block. Every whole source frame is taken at once; what does not
// yet fill a codec frame waits inside the stream, and the end of the stream pads it with silence
// into a last block and hands out what the codec still holds.
class AvCodecStream final : public AcmStreamBase {
public:
  // Nothing when the codec library or the codec is missing or refuses the setup.
  static std::unique_ptr<AvCodecStream> Create(std::shared_ptr<AvLibrary> av,
                                               const WaveFormat& source, const CodecSetup& setup);
  // Whether the codec library is there and has the codec's encoder.
  static bool Available(AvLibrary& av, OutputCodec codec);
  ~AvCodecStream() override;
  AvCodecStream(const AvCodecStream&) = delete;
  AvCodecStream& operator=(const AvCodecStream&) = delete;

  AcmStatus Size(std::uint64_t sourceBytes, std::uint64_t& destinationBytes) override;

protected:
  AcmStatus Transform(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination,
                      unsigned flags, std::uint32_t& sourceUsed,
                      std::uint32_t& destinationUsed) override;

private:
  AvCodecStream(std::shared_ptr<AvLibrary> av, const WaveFormat& source, const CodecSetup& setup);
  bool Open();
  bool Resample(const std::uint8_t* samples, int frames);
  bool EncodeWhole(bool padLast);
  bool SendFrame(int samples);
  bool Drain();
  std::uint32_t HandOut(std::span<std::uint8_t> destination);

  std::shared_ptr<AvLibrary> av_; // kept open while the stream lives
  WaveFormat source_;
  CodecSetup setup_;
  WaveFormat record_;
  AVCodecContext* codec_ = nullptr;
  SwrContext* resampler_ = nullptr;
  AVAudioFifo* fifo_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  int frameSamples_ = 0;     // samples per codec frame
  bool fixedFrames_ = false; // every frame but a padded last one must be full
  std::int64_t nextPts_ = 0;
  std::vector<std::uint8_t*> staging_; // resampler output, one plane per channel when planar
  int stagingSamples_ = 0;
  std::vector<std::uint8_t> output_; // encoded bytes not yet handed out, from outputStart_
  std::size_t outputStart_ = 0;
  bool ended_ = false;
};

} // namespace corbelle::platform
