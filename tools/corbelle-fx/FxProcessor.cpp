#include "corbelle-fx/FxProcessor.h"

#include "common/RaisedError.h"
#include "common/WaveFormat.h"
#include "corbelle-fx/PendingOutput.h"
#include "corbelle-fx/SoundFileReader.h"
#include "dsp/ChainEffect.h"
#include "encoder/FileTypeEncoder.h"
#include "options/EffectOptions.h"
#include "options/FormatFit.h"
#include "platform/codecs/acm/CodecFormats.h"

#include <algorithm>
#include <chrono>
#include <ostream>
#include <vector>

namespace corbelle::fx {

std::string FxProcessor::EncoderReason(std::int32_t result) const {
  switch (result) {
  case TakeEncoder::ENC_NOFILE:
  case TakeEncoder::ENC_WRITEERROR:
    return encoder_.LastReason().empty() ? "the file cannot be written" : encoder_.LastReason();
  case TakeEncoder::ENC_INITFAILED:
    return "the encoder cannot start at this rate and channel count";
  case TakeEncoder::ENC_SIZELIMIT:
    return "the data would pass the 4 GiB that a WAV file can describe";
  default:
    return "the conversion into the chosen format failed";
  }
}

int FxProcessor::Fail(const char* action, const std::string& file, const std::string& reason) {
  err_ << "corbelle-fx: " << action << " '" << file << "': " << reason << '\n';
  return 1;
}

bool FxProcessor::ConfigureChain(const FxOptions& options, std::int32_t rate,
                                 std::int32_t channels) {
  // The chain's own limits, said in the user's terms before its setters would refuse them.
  if (channels < 1 || channels > ChainFormat::kMaxChannels) {
    Fail("cannot process", options.input,
         std::to_string(channels) + " channels: corbelle-fx takes input of 1 to " +
             std::to_string(ChainFormat::kMaxChannels) + " channels");
    return false;
  }
  const auto& rates = options::EffectOptions::kRateHz;
  if (!rates.Read(std::to_string(rate))) {
    Fail("cannot process", options.input,
         std::to_string(rate) + " Hz: corbelle-fx takes input at " + rates.Text());
    return false;
  }
  try {
    // The rate and the channels last, as a recording starts: set while the chain runs, the
    // settings would take the first block to reach.
    options.effects.ApplyTo(chain_);
    chain_.Setsamplerate(rate);
    chain_.SetChannels(static_cast<std::int16_t>(channels));
    return true;
  } catch (const RaisedError& e) {
    Fail("cannot process", options.input, "the effect chain refused it: " + e.Description());
    return false;
  } catch (const std::bad_alloc&) {
    Fail("cannot process", options.input, "out of memory for the echo's delay line");
    return false;
  }
}

template <class Sample>
bool FxProcessor::Encode(SoundFileReader& reader, TakeEncoder& encoder, const FxOptions& options) {
  // Whole frames a block, as a capture's are: 5120 samples is no whole number of 3, 6 or 7.
  const auto channels = static_cast<std::size_t>(reader.Channels());
  const std::size_t block = kBlockSamples / channels * channels;
  std::vector<Sample> chunk(block * kChunkBlocks);
  for (;;) {
    std::string error;
    const std::int64_t got = reader.Read(chunk, error);
    if (got < 0) return Fail("cannot read", options.input, error), false;
    if (got == 0) {
      if (reader.BytesLeftOut() > 0)
        err_ << "corbelle-fx: '" << options.input << "' ends inside its last frame; "
             << reader.BytesLeftOut() << (reader.BytesLeftOut() == 1 ? " byte" : " bytes")
             << " left out\n";
      return true;
    }
    const std::span<Sample> samples(chunk.data(), static_cast<std::size_t>(got));
    for (std::size_t at = 0; at < samples.size(); at += block)
      chain_.ProcessSamples(samples.subspan(at, std::min(block, samples.size() - at)));
    std::int32_t used = 0;
    const std::int32_t result = encoder.Encoder_Encode(
        samples.data(), static_cast<std::int32_t>(got * sizeof(Sample)), used);
    if (result != TakeEncoder::ENC_OK)
      return Fail("cannot write", options.output, EncoderReason(result)), false;
    stats_.samples += got;
  }
}

bool FxProcessor::Verify(const std::string& written, const FxOptions& options) {
  // The writer reports no failure of its header or last bytes at the close; reading the file
  // back shows whether every frame is there.
  SoundFileReader check;
  std::string error;
  if (!check.Open(written, error) || check.Frames() != stats_.frames) {
    Fail("cannot write", options.output, "the written file is incomplete");
    return false;
  }
  return true;
}

// The type of the output's extension; a device or a pipe without one (/dev/null) takes WAV, and
// any other name without one has none.
std::optional<FileType> FxProcessor::OutputType(const std::string& name) const {
  if (const auto type = FileType::OfName(name)) return type;
  if (files_.IsDeviceOrPipe(name)) return FileType::Wav();
  return std::nullopt;
}

// A WAV file keeps a wide input's depth (PCM 24, PCM 32, float) unless --format says otherwise.
bool FxProcessor::PrepareWav(const FxOptions& options, const TakeFormat& take,
                             std::string& misfit) {
  misfit = options::FormatFit::Misfit(options.effects.format, FileType::Wav());
  if (!misfit.empty()) return false;
  // What is possible is what is possible from 16-bit samples of the rate and channels; the
  // encoder brings a wide take's float blocks to the format itself.
  const auto source = WaveFormat::MakePcm(static_cast<std::uint32_t>(take.rate),
                                          static_cast<std::uint16_t>(take.channels), 16);
  auto setup = options.effects.OutputSetup(take.rate, take.channels);
  if (take.IsWide() && !options.effects.format.given) setup.codec = SameDepth(take.captured);
  // The record of a fixed format such as GSM names its own rate and channels, so the setup read
  // back from it must be the one asked for.
  const auto matched = platform::CodecFormats::Match(source, platform::CodecFormats::Record(setup));
  if (!matched || !(*matched == setup)) {
    misfit = "no conversion from " + std::to_string(source.samplesPerSec) + " Hz, " +
             std::to_string(source.channels) + " channel(s) into " +
             options.effects.Describe(setup);
    return false;
  }
  encoder_.ChooseType(FileType::Wav());
  const auto record = platform::CodecFormats::Record(setup).Serialize();
  encoder_.Wav().SetFormat(record.data(), static_cast<std::int32_t>(record.size()), "", "");
  return true;
}

TakeFormat FxProcessor::TakeOf(const SoundFileReader& reader) {
  return {reader.Rate(), static_cast<std::int16_t>(reader.Channels()), reader.Depth()};
}

// The WAV sample format of a wide take's depth: PCM 24 for 24 bits, PCM 32, float.
platform::OutputCodec FxProcessor::SameDepth(SampleFormat captured) {
  using platform::OutputCodec;
  for (const OutputCodec codec : {OutputCodec::Pcm24, OutputCodec::Pcm32, OutputCodec::Float}) {
    const auto& info = InfoOf(*platform::CodecFormats::SampleFormatOf(codec));
    if (info.validBits == InfoOf(captured).validBits && info.isFloat == InfoOf(captured).isFloat)
      return codec;
  }
  return OutputCodec::Pcm16;
}

// A sound file keeps the input's rate and channels and takes only its own codec's setting; a
// FLAC file keeps the input's depth unless --bits says otherwise: the most bits it holds, at
// most the input's (24 for a 32-bit or float input, dithered).
bool FxProcessor::PrepareSound(const FileType& type, const FxOptions& options,
                               const TakeFormat& take, std::string& misfit) {
  const WaveFormat source = take.Blocks();
  misfit = options::FormatFit::Misfit(options.effects.format, type);
  if (!misfit.empty()) return false;
  if (options.effects.rate || options.effects.channels) {
    misfit = std::string(options.effects.rate ? "--rate" : "--mono/--stereo") +
             " does not fit a ." + type.extension + " file, which keeps the input's rate and " +
             "channels";
    return false;
  }
  SoundFileEncoder* sound = encoder_.Sound();
  if (sound == nullptr) {
    misfit = "this build writes WAV files only";
    return false;
  }
  misfit = options::FormatFit::RateMisfit(options.effects.format, type, source.samplesPerSec);
  if (misfit.empty()) misfit = type.ChannelLimit(source.channels);
  if (!misfit.empty()) return false;
  options::FormatFit::Choose(options.effects.format, type, encoder_);
  if (options.effects.format.bits == 0)
    for (const std::uint16_t bits : type.depth.bits)
      if (bits <= take.CapturedBits() || bits == type.depth.bits.front()) sound->SetBits(bits);
  // The type's default follows the input's rate as the window's setting follows the capture's
  // (MP3's bit rate); where it cannot, the encoder's start refuses.
  sound->FollowCapture(static_cast<std::int32_t>(source.samplesPerSec),
                       static_cast<std::int16_t>(source.channels));
  return true;
}

int FxProcessor::Run(const FxOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  SoundFileReader reader;
  std::string error;
  if (!reader.Open(options.input, error)) return Fail("cannot read", options.input, error);
  if (!ConfigureChain(options, reader.Rate(), reader.Channels())) return 1;

  const auto type = OutputType(options.output);
  if (!type)
    return Fail("cannot write", options.output,
                "the extension names no file type this tool writes (" + FileType::Extensions() +
                    "; a device or a pipe without one takes WAV)");
  const TakeFormat take = TakeOf(reader);
  const WaveFormat source = take.Blocks();
  std::string misfit;
  if (!(type->IsWav() ? PrepareWav(options, take, misfit)
                      : PrepareSound(*type, options, take, misfit)))
    return Fail("cannot write", options.output, misfit);
  encoder_.CapturedFormat(take.captured);

  PendingOutput output(files_, options.output);
  if (!output.Create(error)) return Fail("cannot write", options.output, error);
  // The output's name gives the type and the title; the file is the pending one.
  const std::int32_t init =
      encoder_.Encoder_EncoderInitIn(source, options.output, output.TakeFile());
  if (init != TakeEncoder::ENC_OK) return Fail("cannot write", options.output, EncoderReason(init));
  // The input's markers are the output's, at the same frames.
  for (const Marker& marker : reader.Markers())
    encoder_.AddMarker(marker);
  const bool encoded = take.IsWide() ? Encode<float>(reader, encoder_, options)
                                     : Encode<std::int16_t>(reader, encoder_, options);
  // Closed on failure too, so the temporary file is not held open while it is removed.
  const std::int32_t closed = encoder_.Encoder_EncoderClose();
  if (!encoded) return 1;
  if (closed != TakeEncoder::ENC_OK)
    return Fail("cannot write", options.output, EncoderReason(closed));
  // A file of no frame is no take: an Opus or MP3 stream of none cannot even be decoded.
  if (stats_.samples == 0)
    return Fail("nothing to write to", options.output,
                "'" + options.input + "' holds no frame; the output is left as it was");
  stats_.frames = stats_.samples / reader.Channels();
  // The plain copy is read back frame for frame; the codecs' files are checked by their close.
  if (type->IsWav() && source.Serialize() == encoder_.Wav().FormatRecord() &&
      !output.Written().empty() && !Verify(output.Written(), options))
    return 1;
  if (!output.Commit(error)) return Fail("cannot write", options.output, error);

  stats_.audioSeconds = static_cast<double>(stats_.frames) / reader.Rate();
  stats_.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return 0;
}

} // namespace corbelle::fx
