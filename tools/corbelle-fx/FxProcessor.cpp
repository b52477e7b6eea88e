#include "corbelle-fx/FxProcessor.h"

#include "common/RaisedError.h"
#include "common/WaveFormat.h"
#include "corbelle-fx/PendingOutput.h"
#include "corbelle-fx/SoundFileReader.h"
#include "encoder/FileTypeEncoder.h"
#include "platform/acm/CodecFormats.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ostream>
#include <vector>

namespace corbelle::fx {

namespace {

std::string EncoderReason(std::int32_t result, int error) {
  switch (result) {
  case TakeEncoder::ENC_NOFILE:
    return "the file cannot be created";
  case TakeEncoder::ENC_INITFAILED:
    return "the encoder cannot start at this rate and channel count";
  case TakeEncoder::ENC_WRITEERROR:
    return std::string("write error: ") + std::strerror(error);
  case TakeEncoder::ENC_SIZELIMIT:
    return "the data would pass the 4 GiB that a WAV file can describe";
  default:
    return "conversion failed (encoder result " + std::to_string(result) + ")";
  }
}

platform::OutputCodec CodecNamed(const std::string& name) {
  using platform::OutputCodec;
  static const std::pair<const char*, OutputCodec> kNames[] = {
      {"pcm8", OutputCodec::Pcm8},        {"pcm16", OutputCodec::Pcm16},
      {"float", OutputCodec::Float},      {"alaw", OutputCodec::Alaw},
      {"mulaw", OutputCodec::Mulaw},      {"ima-adpcm", OutputCodec::ImaAdpcm},
      {"ms-adpcm", OutputCodec::MsAdpcm}, {"gsm", OutputCodec::Gsm},
      {"mp3", OutputCodec::Mp3}};
  for (const auto& [text, codec] : kNames)
    if (name == text) return codec;
  return OutputCodec::Pcm16;
}

// The output the options ask for; what they leave open follows the input, except that GSM is
// always 8000 Hz mono and MP3 defaults to 128 kbit/s.
platform::CodecSetup OutputSetup(const FxOptions& options, std::int32_t rate,
                                 std::int32_t channels) {
  platform::CodecSetup setup;
  setup.codec = CodecNamed(options.format.name);
  const bool gsm = setup.codec == platform::OutputCodec::Gsm;
  setup.rate = static_cast<std::uint32_t>(options.rate.value_or(gsm ? 8000 : rate));
  setup.channels = static_cast<std::uint16_t>(options.channels.value_or(gsm ? 1 : channels));
  if (setup.codec == platform::OutputCodec::Mp3)
    setup.kbps = options.format.kbps != 0 ? options.format.kbps : 128;
  return setup;
}

std::string Describe(const FxOptions& options, const platform::CodecSetup& setup) {
  std::string text = options.format.name + " at " + std::to_string(setup.rate) + " Hz, " +
                     std::to_string(setup.channels) +
                     (setup.channels == 1 ? " channel" : " channels");
  if (setup.kbps != 0) text += ", " + std::to_string(setup.kbps) + " kbit/s";
  return text;
}

void SetPhaseShift(clsDSP& chain, const FxOptions::PhaseShift& p) {
  chain.SetPhaseShiftDry(p.dry);
  chain.SetPhaseShiftWet(p.wet);
  chain.SetPhaseShiftFeedback(p.feedback);
  chain.SetPhaseShiftSweepRate(p.sweepRate);
  chain.SetPhaseShiftSweepRange(p.sweepRange);
  chain.SetPhaseShiftFrequency(p.frequency);
}

} // namespace

int FxProcessor::Fail(const char* action, const std::string& file, const std::string& reason) {
  err_ << "corbelle-fx: " << action << " '" << file << "': " << reason << '\n';
  return 1;
}

bool FxProcessor::ConfigureChain(const FxOptions& options, std::int32_t rate,
                                 std::int32_t channels) {
  try {
    // A channel count beyond 16 bits must still be refused, not wrapped into range.
    chain_.Setsamplerate(rate);
    chain_.SetChannels(static_cast<std::int16_t>(std::clamp(channels, 0, 3)));
    std::int32_t effects = 0;
    if (options.amplifyDb) {
      chain_.SetAmplifyDB(*options.amplifyDb);
      effects |= clsDSP::EffectAmplify;
    }
    if (options.echo) {
      chain_.SetEchoLength(options.echo->lengthMs);
      chain_.SetEchoAmp(options.echo->factor);
      effects |= clsDSP::EffectEcho;
    }
    if (options.phaseShift) {
      if (options.phaseShiftValues) SetPhaseShift(chain_, *options.phaseShiftValues);
      effects |= clsDSP::EffectPhaseShift;
    }
    if (options.equalizerGains) {
      for (std::size_t i = 0; i < FxOptions::kBands; ++i)
        chain_.SetEqualizerBandGainDB(static_cast<std::int32_t>(i), (*options.equalizerGains)[i]);
      effects |= clsDSP::EffectEqualizer;
    }
    chain_.SetEffectsUsed(effects);
    return true;
  } catch (const RaisedError& e) {
    Fail("cannot process", options.input,
         "the effect chain refused it: " + e.Description() + " (error " +
             std::to_string(e.Number()) + ")");
    return false;
  } catch (const std::bad_alloc&) {
    Fail("cannot process", options.input, "out of memory for the echo's delay line");
    return false;
  }
}

bool FxProcessor::Encode(SoundFileReader& reader, TakeEncoder& encoder, const FxOptions& options) {
  std::vector<std::int16_t> chunk(kBlockSamples * kChunkBlocks);
  for (;;) {
    std::string error;
    const std::int64_t got = reader.Read(chunk, error);
    if (got < 0) return Fail("cannot read", options.input, error), false;
    if (got == 0) return true;
    const std::span<std::int16_t> samples(chunk.data(), static_cast<std::size_t>(got));
    for (std::size_t at = 0; at < samples.size(); at += kBlockSamples)
      chain_.ProcessSamples(samples.subspan(at, std::min(kBlockSamples, samples.size() - at)));
    std::int32_t used = 0;
    errno = 0;
    const std::int32_t result =
        encoder.Encoder_Encode(samples.data(), static_cast<std::int32_t>(got * 2), used);
    if (result != TakeEncoder::ENC_OK)
      return Fail("cannot write", options.output, EncoderReason(result, errno)), false;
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

// The type of the output's name; a name without an extension is WAV, one with another extension
// has none.
std::optional<FileType> FxProcessor::OutputType(const std::string& name) {
  if (const auto type = FileType::OfName(name)) return type;
  const auto slash = name.find_last_of('/');
  const auto dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return FileType::Wav();
  return std::nullopt;
}

bool FxProcessor::PrepareWav(const FxOptions& options, const WaveFormat& source,
                             std::string& misfit) {
  // MP3 goes into a WAV file too; the other files' codecs do not.
  const auto& name = options.format.name;
  const auto& types = FileType::All();
  const auto other = std::find_if(types.begin(), types.end(), [&name](const FileType& t) {
    return t.codec == name && name != "mp3";
  });
  if (other != types.end()) {
    misfit =
        "--format " + name + " does not fit a .wav file; it is for ." + other->extension + " files";
    return false;
  }
  const auto setup =
      OutputSetup(options, static_cast<std::int32_t>(source.samplesPerSec), source.channels);
  // The record of a fixed format such as GSM names its own rate and channels, so the setup read
  // back from it must be the one asked for.
  const auto matched = platform::CodecFormats::Match(source, platform::CodecFormats::Record(setup));
  if (!matched || !(*matched == setup)) {
    misfit = "no conversion from " + std::to_string(source.samplesPerSec) + " Hz, " +
             std::to_string(source.channels) + " channel(s) into " + Describe(options, setup);
    return false;
  }
  encoder_.ChooseType(FileType::Wav());
  const auto format = platform::CodecFormats::Record(setup).Serialize();
  encoder_.Wav().SetFormat(format.data(), static_cast<std::int32_t>(format.size()), "", "");
  return true;
}

// A sound file keeps the input's rate and channels and takes only its own codec's setting.
bool FxProcessor::PrepareSound(const FileType& type, const FxOptions& options,
                               std::string& misfit) {
  const bool ownCodec = options.format.name == type.codec;
  if ((!ownCodec && (options.format.name != "pcm16" || options.format.setting)) || options.rate ||
      options.channels) {
    misfit = "--format " + options.format.name + (options.rate ? ", --rate" : "") +
             (options.channels ? ", --mono/--stereo" : "") + " does not fit a ." + type.extension +
             " file, which takes --format " + type.codec + ":" +
             (type.sound == platform::SoundFileType::Flac     ? "LEVEL"
              : type.sound == platform::SoundFileType::Vorbis ? "QUALITY"
                                                              : "KBPS") +
             " and the input's rate and channels";
    return false;
  }
  SoundFileEncoder* sound = encoder_.Sound();
  if (sound == nullptr) {
    misfit = "this build writes WAV files only";
    return false;
  }
  encoder_.ChooseType(type);
  sound->SetType(*type.sound);
  if (ownCodec && options.format.setting)
    sound->SetSetting(static_cast<std::int32_t>(options.format.kbps));
  // The file is written under a temporary name; the title is the name it will have.
  sound->SetTitle(SoundFileEncoder::TitleOf(options.output));
  return true;
}

int FxProcessor::Run(const FxOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  SoundFileReader reader;
  std::string error;
  if (!reader.Open(options.input, error)) return Fail("cannot read", options.input, error);
  if (!ConfigureChain(options, reader.Rate(), reader.Channels())) return 1;

  const auto source = WaveFormat::MakePcm(static_cast<std::uint32_t>(reader.Rate()),
                                          static_cast<std::uint16_t>(reader.Channels()), 16);
  const auto type = OutputType(options.output);
  if (!type)
    return Fail("cannot write", options.output,
                "the extension names no file type this tool writes (wav, flac, ogg, opus, mp3)");
  std::string misfit;
  if (!(type->IsWav() ? PrepareWav(options, source, misfit) : PrepareSound(*type, options, misfit)))
    return Fail("cannot write", options.output, misfit);

  PendingOutput output(options.output);
  if (!output.Create(error)) return Fail("cannot write", options.output, error);
  const std::int32_t init = encoder_.Encoder_EncoderInit(source, output.TemporaryName());
  if (init != TakeEncoder::ENC_OK)
    return Fail("cannot write", options.output, EncoderReason(init, errno));
  const bool encoded = Encode(reader, encoder_, options);
  // Closed on failure too, so the temporary file is not held open while it is removed.
  errno = 0;
  const std::int32_t closed = encoder_.Encoder_EncoderClose();
  if (!encoded) return 1;
  if (closed != TakeEncoder::ENC_OK)
    return Fail("cannot write", options.output, EncoderReason(closed, errno));
  stats_.frames = stats_.samples / reader.Channels();
  // The plain copy is read back frame for frame; the codecs' files are checked by their close.
  if (type->IsWav() && source.Serialize() == encoder_.Wav().FormatRecord() &&
      !Verify(output.TemporaryName(), options))
    return 1;
  if (!output.Commit(error)) return Fail("cannot write", options.output, error);

  stats_.audioSeconds = static_cast<double>(stats_.frames) / reader.Rate();
  stats_.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return 0;
}

} // namespace corbelle::fx
