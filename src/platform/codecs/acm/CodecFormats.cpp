/*
 * Translates between a codec setup (codec, rate, channels, bit rate) and the wave format record
 * that stands for it. Record builds the record, and Converts is the one place that decides which
 * setups a source may go into. Offered generates candidates and filters them through Converts.
 * Match works backwards: it reads a setup out of the destination, then accepts it only if Converts
 * agrees and the rebuilt record equals the destination. A change to a record's layout therefore
 * changes both what is offered and what is recognised.
 */
#include "platform/codecs/acm/CodecFormats.h"

#include "common/WavSampleRecord.h"
#include "platform/codecs/acm/FormatDescription.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace corbelle::platform {

namespace {

// Offered walks this order, so a codec left out here is never listed, although Match could still
// accept its record.
constexpr std::array<OutputCodec, 11> kListOrder = {
    OutputCodec::Pcm8,    OutputCodec::Pcm16, OutputCodec::Pcm24, OutputCodec::Pcm32,
    OutputCodec::Float,   OutputCodec::Alaw,  OutputCodec::Mulaw, OutputCodec::ImaAdpcm,
    OutputCodec::MsAdpcm, OutputCodec::Gsm,   OutputCodec::Mp3};

// The sample formats, each once.
constexpr std::array<std::pair<OutputCodec, SampleFormat>, 4> kSampleFormats = {{
    {OutputCodec::Pcm16, SampleFormat::S16},
    {OutputCodec::Pcm24, SampleFormat::S24In3},
    {OutputCodec::Pcm32, SampleFormat::S32},
    {OutputCodec::Float, SampleFormat::F32},
}};

// The predictor pairs every MS ADPCM decoder expects in the record.
constexpr std::array<std::int16_t, 14> kMsAdpcmCoefficients = {256, 0, 512, -256, 0,   0,   192, 64,
                                                               240, 0, 460, -208, 392, -232};
// The three GSM values depend on each other: 8000 samples/s / 320 per block * 65 bytes = 1625
// bytes/s.
constexpr std::uint16_t kGsmSamplesPerBlock = 320;
constexpr std::uint16_t kGsmBlockBytes = 65;
constexpr std::uint32_t kGsmBytesPerSec = 1625;
constexpr std::uint16_t kMp3IdMpeg = 1;
constexpr std::uint32_t kMp3PaddingOff = 2;
// Samples the encoder and decoder add in front of the sound together, as players expect it.
constexpr std::uint16_t kMp3CodecDelay = 1393;

// Low byte first, as wave format records store numbers; bits above the sixteenth are dropped.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

WaveFormat Sampled(std::uint16_t tag, const CodecSetup& s, std::uint16_t bits) {
  WaveFormat f;
  f.formatTag = tag;
  f.channels = s.channels;
  f.samplesPerSec = s.rate;
  // One sample of each channel: 8 bits in stereo give 2 bytes, so 44100 Hz makes 88200 bytes/s.
  f.blockAlign = static_cast<std::uint16_t>(bits / 8 * s.channels);
  f.avgBytesPerSec = f.blockAlign * s.rate;
  f.bitsPerSample = bits;
  return f;
}

// Blocks of 256 bytes per channel up to 11025 Hz, growing with the rate above it, as the
// ADPCM files other recorders write have them.
std::uint16_t AdpcmBlockAlign(const CodecSetup& s) {
  // The division truncates, and max lifts the 0 it gives below 11025 Hz to 1. Stereo at 44100 Hz:
  // 256 * 2 * 4 = 2048 bytes; mono at 8000 Hz: 256.
  return static_cast<std::uint16_t>(256 * s.channels * std::max<std::uint32_t>(1, s.rate / 11025));
}

WaveFormat Adpcm(std::uint16_t tag, const CodecSetup& s, std::uint32_t samplesPerBlock) {
  WaveFormat f;
  f.formatTag = tag;
  f.channels = s.channels;
  f.samplesPerSec = s.rate;
  f.blockAlign = AdpcmBlockAlign(s);
  // The product is taken in 64 bits so that it can't wrap before the division. IMA stereo at 44100
  // Hz: 44100 * 2048 / 2041 = 44251, rounded down.
  f.avgBytesPerSec =
      static_cast<std::uint32_t>(std::uint64_t{s.rate} * f.blockAlign / samplesPerBlock);
  f.bitsPerSample = 4;
  // Samples per block must come first in the extra bytes; for MS ADPCM, Record appends the
  // coefficient table behind it.
  Put16(f.extra, samplesPerBlock);
  return f;
}

// Takes no setup because Converts lets GSM through only at 8000 Hz mono.
WaveFormat Gsm() {
  WaveFormat f;
  f.formatTag = CodecFormats::kTagGsm;
  f.channels = 1;
  f.samplesPerSec = 8000;
  f.avgBytesPerSec = kGsmBytesPerSec;
  f.blockAlign = kGsmBlockBytes;
  f.bitsPerSample = 0;
  Put16(f.extra, kGsmSamplesPerBlock);
  return f;
}

WaveFormat Mp3(const CodecSetup& s) {
  WaveFormat f;
  f.formatTag = CodecFormats::kTagMp3;
  f.channels = s.channels;
  f.samplesPerSec = s.rate;
  // 1 kbit/s is 125 bytes/s, so 128 gives 16000. Match divides by the same 125 to get the bit rate
  // back.
  f.avgBytesPerSec = s.kbps * 125;
  f.blockAlign = 1;
  f.bitsPerSample = 0;
  // Order and widths of these five fields are the layout itself: 2 + 4 + 2 + 2 + 2 = 12 extra
  // bytes.
  Put16(f.extra, kMp3IdMpeg);
  Put32(f.extra, kMp3PaddingOff);
  Put16(f.extra, CodecFormats::Mp3FrameBytes(s.rate, s.kbps));
  Put16(f.extra, 1); // frames per block
  Put16(f.extra, kMp3CodecDelay);
  return f;
}

// A take's 16-bit PCM: every sample format takes it; the codecs take it in mono or stereo.
bool PlainPcm16(const WaveFormat& f) {
  return f.formatTag == WaveFormat::kTagPcm && f.bitsPerSample == 16 && f.samplesPerSec > 0 &&
         f.channels >= 1 && f.channels <= WavSampleRecord::kMaxChannels &&
         f.blockAlign == 2 * f.channels && f.extra.empty();
}

bool IsPcm(OutputCodec codec) {
  return codec == OutputCodec::Pcm8 || codec == OutputCodec::Pcm16 || codec == OutputCodec::Pcm24 ||
         codec == OutputCodec::Pcm32;
}

bool PlainFloat(const WaveFormat& f) {
  return f.formatTag == CodecFormats::kTagFloat && f.bitsPerSample == 32 && f.samplesPerSec > 0 &&
         f.channels >= 1 && f.channels <= 8 && f.blockAlign == 4 * f.channels;
}

std::vector<std::uint32_t> PcmRates(std::uint32_t own) {
  auto rates = CodecFormats::UsualRates();
  // The source's own rate is added only when missing, since a duplicate would make Offered list
  // the same setup twice. A 96000 Hz take gets eight rates, a 44100 Hz one seven.
  if (std::find(rates.begin(), rates.end(), own) == rates.end()) rates.push_back(own);
  std::sort(rates.begin(), rates.end());
  return rates;
}

} // namespace

const std::vector<std::uint32_t>& CodecFormats::UsualRates() {
  static const std::vector<std::uint32_t> rates = {8000, 11025, 16000, 22050, 32000, 44100, 48000};
  return rates;
}

// Each list must stay in ascending order: NearestMp3Bitrate relies on it to settle ties downwards.
std::vector<std::uint32_t> CodecFormats::Mp3Bitrates(std::uint32_t rate) {
  switch (rate) {
  case 32000:
  case 44100:
  case 48000:
    return {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  case 16000:
  case 22050:
  case 24000:
    return {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
  case 8000:
  case 11025:
  case 12000:
    return {8, 16, 24, 32, 40, 48, 56, 64};
  default:
    return {};
  }
}

std::uint32_t CodecFormats::NearestMp3Bitrate(std::uint32_t rate, std::uint32_t kbps) {
  std::uint32_t best = 0;
  const auto distance = [kbps](std::uint32_t allowed) {
    // Signed 64-bit values, because an unsigned difference would wrap whenever allowed is below
    // kbps.
    return std::abs(static_cast<std::int64_t>(allowed) - static_cast<std::int64_t>(kbps));
  };
  // A best of 0 means nothing has been taken yet. The strict comparison keeps the earlier, lower
  // rate on a tie: 72 at 44100 Hz is 8 away from both 64 and 80 and gives 64.
  for (const std::uint32_t allowed : Mp3Bitrates(rate))
    if (best == 0 || distance(allowed) < distance(best)) best = allowed;
  return best;
}

std::uint32_t CodecFormats::Mp3FrameBytes(std::uint32_t rate, std::uint32_t kbps) {
  // MPEG-1 frames hold 1152 samples, the lower rates' frames 576.
  const std::uint32_t bytesPerKbps = rate >= 32000 ? 144000 : 72000;
  // 1152 samples / 8 bits * 1000 is the 144000 above. 128 kbit/s at 44100 Hz gives 417 bytes,
  // rounded down; 64 at 22050 Hz gives 208.
  return rate == 0 ? 0 : bytesPerKbps * kbps / rate;
}

// An ADPCM block opens with a header per channel, 4 bytes holding one sample for IMA and 7 bytes
// holding two for MS; the rest is 4 bits per sample. Stereo at 44100 Hz has 2048-byte blocks:
// (2048 - 8) * 8 / 8 + 1 = 2041 for IMA, (2048 - 14) * 8 / 8 + 2 = 2036 for MS.
std::uint32_t CodecFormats::SamplesPerBlock(const CodecSetup& s) {
  switch (s.codec) {
  case OutputCodec::ImaAdpcm:
    return (AdpcmBlockAlign(s) - 4u * s.channels) * 8 / (4u * s.channels) + 1;
  case OutputCodec::MsAdpcm:
    return (AdpcmBlockAlign(s) - 7u * s.channels) * 8 / (4u * s.channels) + 2;
  case OutputCodec::Gsm:
    return kGsmSamplesPerBlock;
  case OutputCodec::Mp3:
    return s.rate >= 32000 ? 1152 : 576;
  default:
    return 0;
  }
}

std::optional<SampleFormat> CodecFormats::SampleFormatOf(OutputCodec codec) {
  for (const auto& [c, format] : kSampleFormats)
    if (c == codec) return format;
  return std::nullopt;
}

// Pcm16 at another rate or channel count has a sample format too, but fails here because it needs
// resampling or mixing and so goes through a codec stream.
bool CodecFormats::FromSamples(const WaveFormat& source, const CodecSetup& s) {
  return SampleFormatOf(s.codec) && s.rate == source.samplesPerSec &&
         s.channels == source.channels && Converts(source, s);
}

WaveFormat CodecFormats::Record(const CodecSetup& s) {
  switch (s.codec) {
  case OutputCodec::Pcm8:
    return WaveFormat::MakePcm(s.rate, s.channels, 8);
  case OutputCodec::Pcm16:
  case OutputCodec::Pcm24:
  case OutputCodec::Pcm32:
  case OutputCodec::Float:
    // The dereference relies on each of these four codecs having an entry in kSampleFormats.
    return WavSampleRecord::Make(*SampleFormatOf(s.codec), s.rate, s.channels);
  case OutputCodec::Alaw:
    return Sampled(kTagAlaw, s, 8);
  case OutputCodec::Mulaw:
    return Sampled(kTagMulaw, s, 8);
  case OutputCodec::ImaAdpcm:
    return Adpcm(kTagImaAdpcm, s, SamplesPerBlock(s));
  case OutputCodec::MsAdpcm: {
    WaveFormat f = Adpcm(kTagMsAdpcm, s, SamplesPerBlock(s));
    // The count is of pairs, 7, not of the 14 values that follow. With the samples per block in
    // front, the extra bytes come to 2 + 2 + 28 = 32.
    Put16(f.extra, kMsAdpcmCoefficients.size() / 2);
    for (const std::int16_t c : kMsAdpcmCoefficients)
      Put16(f.extra, static_cast<std::uint16_t>(c));
    return f;
  }
  case OutputCodec::Gsm:
    return Gsm();
  case OutputCodec::Mp3:
    return Mp3(s);
  }
  return {};
}

bool CodecFormats::Converts(const WaveFormat& source, const CodecSetup& s) {
  // A wide take's float samples go into float alone, at another rate too (Opus's 48 kHz).
  if (PlainFloat(source)) {
    const auto rates = PcmRates(source.samplesPerSec);
    return s.codec == OutputCodec::Float && s.channels == source.channels &&
           std::find(rates.begin(), rates.end(), s.rate) != rates.end();
  }
  if (!PlainPcm16(source)) return false;
  const bool same = s.rate == source.samplesPerSec && s.channels == source.channels;
  // Must come before the channel limit below: a six-channel take may still be written in a sample
  // format, but not through a codec.
  if (SampleFormatOf(s.codec) && same) return true;
  // The codecs' streams take mono and stereo.
  if (source.channels > 2) return false;
  switch (s.codec) {
  case OutputCodec::Pcm8:
  case OutputCodec::Pcm16: {
    const auto rates = PcmRates(source.samplesPerSec);
    // 8-bit and 16-bit PCM are the only targets with a free choice of rate and of mono or stereo.
    return (s.channels == 1 || s.channels == 2) &&
           std::find(rates.begin(), rates.end(), s.rate) != rates.end();
  }
  case OutputCodec::Gsm:
    return s.rate == 8000 && s.channels == 1;
  case OutputCodec::Mp3: {
    const auto kbps = Mp3Bitrates(s.rate);
    // A rate MP3 lacks, such as 96000 Hz, has an empty list, so no bit rate passes.
    return same && std::find(kbps.begin(), kbps.end(), s.kbps) != kbps.end();
  }
  case OutputCodec::ImaAdpcm:
  case OutputCodec::MsAdpcm:
    // Blocks past this size exceed what a 16-bit block alignment and the codecs take.
    return same && AdpcmBlockAlign(s) <= 8192;
  default:
    // A-law and u-law keep the source's rate and channels. The wider sample formats arrive here
    // only when those differ, and are refused.
    return same;
  }
}

std::vector<CodecSetup> CodecFormats::Offered(const WaveFormat& source) {
  std::vector<CodecSetup> all;
  // A float source is offered nothing, although Match accepts one into float.
  if (!PlainPcm16(source)) return all;
  const std::uint32_t r = source.samplesPerSec;
  const std::uint16_t c = source.channels;
  for (const OutputCodec codec : kListOrder) {
    std::vector<CodecSetup> candidates;
    // A take of more than two channels falls to the last branch instead, where it yields just its
    // own rate and channel count.
    if ((codec == OutputCodec::Pcm8 || codec == OutputCodec::Pcm16) && c <= 2) {
      for (const std::uint32_t rate : PcmRates(r))
        for (const std::uint16_t channels : {1, 2})
          candidates.push_back({codec, rate, channels, 0});
    } else if (codec == OutputCodec::Gsm) {
      // Fixed whatever the source's rate is; the stream has to resample and mix down.
      candidates.push_back({codec, 8000, 1, 0});
    } else if (codec == OutputCodec::Mp3) {
      for (const std::uint32_t kbps : Mp3Bitrates(r))
        candidates.push_back({codec, r, c, kbps});
    } else {
      candidates.push_back({codec, r, c, 0});
    }
    for (const auto& s : candidates)
      if (Converts(source, s)) all.push_back(s);
  }
  // PCM lists 8, 16, 24 and 32 bits of one rate side by side.
  std::stable_sort(all.begin(), all.end(), [](const CodecSetup& a, const CodecSetup& b) {
    const bool pcmA = IsPcm(a.codec);
    const bool pcmB = IsPcm(b.codec);
    // PCM goes ahead of everything else. Two other codecs compare as equal, so the stable sort
    // leaves them in kListOrder.
    if (!pcmA || !pcmB) return pcmA && !pcmB;
    return a.rate < b.rate;
  });
  return all;
}

std::optional<CodecSetup> CodecFormats::Match(const WaveFormat& source,
                                              const WaveFormat& destination) {
  // Pcm16 is only a starting value; every path that returns a setup has set the codec from the
  // destination or confirmed it.
  CodecSetup s{OutputCodec::Pcm16, destination.samplesPerSec, destination.channels, 0};
  // A sample format's record may be plain where the extensible one is made (a float record
  // remembered from before).
  if (const auto format = WavSampleRecord::Of(destination)) {
    for (const auto& [codec, sample] : kSampleFormats)
      if (sample == *format) s.codec = codec;
    if (!Converts(source, s) ||
        !(Record(s) == destination ||
          WavSampleRecord::Plain(*format, s.rate, s.channels) == destination))
      return std::nullopt;
    return s;
  }
  switch (destination.formatTag) {
  case WaveFormat::kTagPcm:
    // PCM that WavSampleRecord::Of recognised has already returned, so 8 bits is the one depth
    // still accepted.
    if (destination.bitsPerSample != 8) return std::nullopt;
    s.codec = OutputCodec::Pcm8;
    break;
  case kTagAlaw:
    s.codec = OutputCodec::Alaw;
    break;
  case kTagMulaw:
    s.codec = OutputCodec::Mulaw;
    break;
  case kTagImaAdpcm:
    s.codec = OutputCodec::ImaAdpcm;
    break;
  case kTagMsAdpcm:
    s.codec = OutputCodec::MsAdpcm;
    break;
  case kTagGsm:
    s.codec = OutputCodec::Gsm;
    break;
  case kTagMp3:
    s.codec = OutputCodec::Mp3;
    // The division may hide a remainder: 16001 bytes/s also gives 128, but the rebuilt record says
    // 16000 and the comparison below refuses it.
    s.kbps = destination.avgBytesPerSec / 125;
    break;
  default:
    return std::nullopt;
  }
  // Comparing whole records catches differing block sizes, coefficients or other extra bytes that
  // the tag alone would let through.
  if (!Converts(source, s) || !(Record(s) == destination)) return std::nullopt;
  return s;
}

std::string CodecFormats::TagName(OutputCodec codec) {
  switch (codec) {
  case OutputCodec::Pcm8:
  case OutputCodec::Pcm16:
  case OutputCodec::Pcm24:
  case OutputCodec::Pcm32:
    return "PCM";
  case OutputCodec::Float:
    return "IEEE Float";
  case OutputCodec::Alaw:
    return "A-Law";
  case OutputCodec::Mulaw:
    return "u-Law";
  case OutputCodec::ImaAdpcm:
    return "IMA ADPCM";
  case OutputCodec::MsAdpcm:
    return "MS ADPCM";
  case OutputCodec::Gsm:
    return "GSM 6.10";
  case OutputCodec::Mp3:
    return "MPEG Layer-3";
  }
  return {};
}

std::string CodecFormats::Describe(const CodecSetup& s) {
  switch (s.codec) {
  case OutputCodec::Gsm:
    return FormatDescription::Rate(s.rate) + " " + FormatDescription::Channels(s.channels);
  case OutputCodec::Mp3:
    return std::to_string(s.kbps) + " kBit/s " + FormatDescription::Rate(s.rate) + " " +
           FormatDescription::Channels(s.channels);
  default:
    // The depth comes from the record, so the ADPCMs read as 4 Bit and A-law as 8 Bit.
    return FormatDescription::Sampled(s.rate, Record(s).bitsPerSample, s.channels);
  }
}

} // namespace corbelle::platform
