/*
 * Encodes PCM through FFmpeg, with every call going through the function pointers of AvLibrary.
 * Transform sends the source through the resampler into a sample queue, cuts the queue into codec
 * frames, collects the packets in output_ and copies out as many whole blocks as the destination
 * holds; the rest waits for the next call. The end flag empties the stages in the order of the
 * data, resampler, queue, then codec, after which the stream converts nothing more.
 */
#include "platform/codecs/acm/AvCodecStream.h"

#include "platform/codecs/acm/AvLibrary.h"

#include <algorithm>
#include <cstring>

namespace corbelle::platform {

namespace {

// Codecs whose frames may have any length get this many samples at a time.
constexpr int kVariableFrameSamples = 4096;

// FFmpeg's own encoder names. The GSM and MP3 ones wrap external libraries that an FFmpeg build
// may lack, so finding the codec library does not mean finding each encoder.
const char* EncoderName(OutputCodec codec) {
  switch (codec) {
  case OutputCodec::Pcm8:
    return "pcm_u8";
  case OutputCodec::Pcm16:
    return "pcm_s16le";
  case OutputCodec::Pcm24:
    return "pcm_s24le";
  case OutputCodec::Pcm32:
    return "pcm_s32le";
  case OutputCodec::Float:
    return "pcm_f32le";
  case OutputCodec::Alaw:
    return "pcm_alaw";
  case OutputCodec::Mulaw:
    return "pcm_mulaw";
  case OutputCodec::ImaAdpcm:
    return "adpcm_ima_wav";
  case OutputCodec::MsAdpcm:
    return "adpcm_ms";
  case OutputCodec::Gsm:
    return "libgsm_ms";
  case OutputCodec::Mp3:
    return "libmp3lame";
  }
  return "";
}

} // namespace

bool AvCodecStream::Available(AvLibrary& av, OutputCodec codec) {
  // The library is asked first because that call fills in the function pointer used after it.
  return av.Available() && av.avcodec_find_encoder_by_name(EncoderName(codec)) != nullptr;
}

AvCodecStream::AvCodecStream(std::shared_ptr<AvLibrary> av, const WaveFormat& source,
                             const CodecSetup& setup)
    : av_(std::move(av)), source_(source), setup_(setup), record_(CodecFormats::Record(setup)) {}

std::unique_ptr<AvCodecStream> AvCodecStream::Create(std::shared_ptr<AvLibrary> av,
                                                     const WaveFormat& source,
                                                     const CodecSetup& setup) {
  if (!av->Available()) return nullptr;
  // Checked above, since even the destructor calls through the library's pointers. When Open fails
  // halfway, destroying the stream frees what it had allocated.
  std::unique_ptr<AvCodecStream> stream(new AvCodecStream(std::move(av), source, setup));
  if (!stream->Open()) return nullptr;
  return stream;
}

AvCodecStream::~AvCodecStream() {
  // All planes lie in one allocation that starts at the first pointer, so freeing that one frees
  // them all.
  if (!staging_.empty()) av_->av_freep(&staging_[0]);
  av_->av_packet_free(&packet_);
  av_->av_frame_free(&frame_);
  if (fifo_ != nullptr) av_->av_audio_fifo_free(fifo_);
  av_->swr_free(&resampler_);
  av_->avcodec_free_context(&codec_);
}

bool AvCodecStream::Open() {
  const AVCodec* codec = av_->avcodec_find_encoder_by_name(EncoderName(setup_.codec));
  if (codec == nullptr || codec->sample_fmts == nullptr) return false;
  codec_ = av_->avcodec_alloc_context3(codec);
  if (codec_ == nullptr) return false;
  codec_->sample_rate = static_cast<int>(setup_.rate);
  codec_->time_base = {1, codec_->sample_rate};
  // The encoder's first listed format is taken whatever the source holds, as the resampler
  // converts into it.
  codec_->sample_fmt = codec->sample_fmts[0];
  av_->av_channel_layout_default(&codec_->ch_layout, setup_.channels);
  if (setup_.codec == OutputCodec::Mp3) codec_->bit_rate = std::int64_t{setup_.kbps} * 1000;
  AVDictionary* options = nullptr;
  if (setup_.codec == OutputCodec::ImaAdpcm || setup_.codec == OutputCodec::MsAdpcm)
    av_->av_dict_set_int(&options, "block_size", record_.blockAlign, 0);
  const int opened = av_->avcodec_open2(codec_, codec, &options);
  // avcodec_open2 leaves the options it did not use in the dictionary, so it is freed before the
  // result is looked at.
  av_->av_dict_free(&options);
  if (opened < 0) return false;
  // The record promises a block size; a codec that chose another would write a lying header.
  if (record_.blockAlign > 1 && codec_->block_align != 0 &&
      codec_->block_align != record_.blockAlign)
    return false;

  fixedFrames_ =
      codec_->frame_size > 0 && (codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) == 0;
  // Plain PCM encoders report a frame size of 0: they get up to 4096 samples a frame, and
  // fixedFrames_ stays false.
  frameSamples_ = codec_->frame_size > 0 ? codec_->frame_size : kVariableFrameSamples;

  AVChannelLayout in{};
  av_->av_channel_layout_default(&in, source_.channels);
  const AVSampleFormat from =
      source_.formatTag == CodecFormats::kTagFloat ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_S16;
  const int made = av_->swr_alloc_set_opts2(&resampler_, &codec_->ch_layout, codec_->sample_fmt,
                                            codec_->sample_rate, &in, from,
                                            static_cast<int>(source_.samplesPerSec), 0, nullptr);
  // The resampler keeps its own copy of the layout, so this one can go at once.
  av_->av_channel_layout_uninit(&in);
  if (made < 0 || av_->swr_init(resampler_) < 0) return false;

  // Only a starting size; the queue grows when a write needs more room.
  fifo_ = av_->av_audio_fifo_alloc(codec_->sample_fmt, setup_.channels, frameSamples_ * 2);
  frame_ = av_->av_frame_alloc();
  packet_ = av_->av_packet_alloc();
  if (fifo_ == nullptr || frame_ == nullptr || packet_ == nullptr) return false;
  // av_frame_get_buffer sizes the buffer from these fields, so they are set first. It holds
  // frameSamples_ samples, the most SendFrame is asked for.
  frame_->format = codec_->sample_fmt;
  frame_->sample_rate = codec_->sample_rate;
  frame_->nb_samples = frameSamples_;
  if (av_->av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout) < 0 ||
      av_->av_frame_get_buffer(frame_, 0) < 0)
    return false;
  return true;
}

// The rate conversion rounds up. For example, 8820 bytes of 2-byte frames are 4410 frames; from
// 44100 to 22050 Hz they become 2205, plus 64, plus 8192 for a frame size of 4096, which makes
// 10461 with no codec delay.
AcmStatus AvCodecStream::Size(std::uint64_t sourceBytes, std::uint64_t& destinationBytes) {
  const std::uint64_t framesIn = sourceBytes / source_.blockAlign;
  // Resampled length, what the resampler and the frame gatherer may hold back, and the codec's
  // own delay, all of which a conversion may hand out at once.
  const std::uint64_t framesOut =
      (framesIn * setup_.rate + source_.samplesPerSec - 1) / source_.samplesPerSec + 64 +
      static_cast<std::uint64_t>(frameSamples_) * 2 +
      static_cast<std::uint64_t>(std::max(codec_->initial_padding, 0));
  if (!fixedFrames_) {
    destinationBytes = framesOut * record_.blockAlign;
    return kAcmOk;
  }
  // Rounded up to whole frames, plus one more: 2500 samples in frames of 1152 give 3 + 1 = 4
  // blocks. An MP3 frame may carry a padding byte, hence the extra byte below.
  const std::uint64_t blocks = (framesOut + frameSamples_ - 1) / frameSamples_ + 1;
  const std::uint64_t blockBytes = setup_.codec == OutputCodec::Mp3
                                       ? CodecFormats::Mp3FrameBytes(setup_.rate, setup_.kbps) + 1
                                       : record_.blockAlign;
  destinationBytes = blocks * blockBytes;
  return kAcmOk;
}

AcmStatus AvCodecStream::Transform(std::span<const std::uint8_t> source,
                                   std::span<std::uint8_t> destination, unsigned flags,
                                   std::uint32_t& sourceUsed, std::uint32_t& destinationUsed) {
  if (ended_) return kAcmInvalid;
  // Only whole source frames count: 10 bytes of 4-byte frames give 2 frames and a sourceUsed of 8.
  const int frames = static_cast<int>(source.size() / source_.blockAlign);
  const bool end = (flags & kAcmConvertEnd) != 0;
  // The resampler's tail must reach the queue before EncodeWhole pads the last frame, or silence
  // would fall in front of real samples.
  if ((frames > 0 && !Resample(source.data(), frames)) || (end && !Resample(nullptr, 0)) ||
      !EncodeWhole(end))
    return kAcmFailed;
  if (end) {
    // A null frame tells the encoder to release what it holds; it accepts no further frames, which
    // is why ended_ is set.
    if (av_->avcodec_send_frame(codec_, nullptr) < 0 || !Drain()) return kAcmFailed;
    ended_ = true;
  }
  sourceUsed = static_cast<std::uint32_t>(frames) * source_.blockAlign;
  destinationUsed = HandOut(destination);
  return kAcmOk;
}

bool AvCodecStream::Resample(const std::uint8_t* samples, int frames) {
  // Without input the resampler hands out the samples its filter still holds.
  const int room = av_->swr_get_out_samples(resampler_, frames);
  if (room < 0) return false;
  // The staging buffer only grows. On failure it is emptied and its size set to 0, so that a later
  // call allocates anew.
  if (room > stagingSamples_) {
    if (!staging_.empty()) av_->av_freep(&staging_[0]);
    staging_.assign(static_cast<std::size_t>(setup_.channels), nullptr);
    if (av_->av_samples_alloc(staging_.data(), nullptr, setup_.channels, room, codec_->sample_fmt,
                              0) < 0) {
      staging_.clear();
      stagingSamples_ = 0;
      return false;
    }
    stagingSamples_ = room;
  }
  // One pointer is enough because the source samples are interleaved.
  const std::uint8_t* in[] = {samples};
  const int got = av_->swr_convert(resampler_, staging_.data(), stagingSamples_,
                                   samples != nullptr ? in : nullptr, frames);
  if (got < 0) return false;
  return got == 0 ||
         av_->av_audio_fifo_write(fifo_, reinterpret_cast<void**>(staging_.data()), got) == got;
}

// With frames of 1152 and 3000 samples queued, two frames go out and 696 samples remain. A
// fixed-frame codec keeps them for the next call unless padLast is set; others encode them now as
// a short frame.
bool AvCodecStream::EncodeWhole(bool padLast) {
  while (av_->av_audio_fifo_size(fifo_) >= frameSamples_)
    if (!SendFrame(frameSamples_)) return false;
  const int rest = av_->av_audio_fifo_size(fifo_);
  if (rest > 0 && (padLast || !fixedFrames_)) return SendFrame(rest);
  return true;
}

bool AvCodecStream::SendFrame(int samples) {
  // The encoder may still hold a reference to the last frame's buffer, which must not be
  // overwritten.
  if (av_->av_frame_make_writable(frame_) < 0) return false;
  if (av_->av_audio_fifo_read(fifo_, reinterpret_cast<void**>(frame_->extended_data), samples) !=
      samples)
    return false;
  // A codec with fixed frames takes a short last frame only as a full one ending in silence.
  const int length = fixedFrames_ ? frameSamples_ : samples;
  if (length > samples)
    av_->av_samples_set_silence(frame_->extended_data, samples, length - samples, setup_.channels,
                                codec_->sample_fmt);
  frame_->nb_samples = length;
  // Timestamps count samples, matching the time base of one over the sample rate: 0, 1152, 2304
  // and so on.
  frame_->pts = nextPts_;
  nextPts_ += length;
  return av_->avcodec_send_frame(codec_, frame_) >= 0 && Drain();
}

// Runs after every send, so that the encoder has room for the next frame. EAGAIN means it wants
// more input and EOF that it is fully flushed; both are normal ends.
bool AvCodecStream::Drain() {
  for (;;) {
    const int got = av_->avcodec_receive_packet(codec_, packet_);
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
    if (got < 0) return false;
    output_.insert(output_.end(), packet_->data, packet_->data + packet_->size);
    av_->av_packet_unref(packet_);
  }
}

// With blocks of 512, 1536 bytes waiting and room for 1100, it copies 1024 and leaves 512. The
// start offset moves instead of the bytes, and the storage is reused once all are out. A
// blockAlign of 0 counts as 1 to avoid dividing by zero.
std::uint32_t AvCodecStream::HandOut(std::span<std::uint8_t> destination) {
  const std::size_t waiting = output_.size() - outputStart_;
  const std::size_t block = std::max<std::size_t>(record_.blockAlign, 1);
  const std::size_t count = std::min(waiting, destination.size() / block * block);
  if (count > 0) std::memcpy(destination.data(), output_.data() + outputStart_, count);
  outputStart_ += count;
  if (outputStart_ == output_.size()) {
    output_.clear();
    outputStart_ = 0;
  }
  return static_cast<std::uint32_t>(count);
}

} // namespace corbelle::platform
