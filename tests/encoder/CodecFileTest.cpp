// Every output format written through the encoder and read back by ffprobe, ffmpeg and sox: the
// right codec, rate and channels, every sample handed over comes back, and it sounds like the
// input.
#include "EncoderTestSupport.h"

#include "common/TakeFormat.h"
#include "encoder/EncoderWAV.h"
#include "encoder/FormatFollower.h"
#include "platform/codecs/acm/AvLibrary.h"
#include "platform/codecs/acm/AvStreamKind.h"
#include "platform/codecs/acm/CodecFormats.h"
#include "platform/system/file/PosixFileSystem.h"
#include "support/Pcm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>

namespace corbelle {
namespace {

using platform::CodecFormats;
using platform::CodecSetup;
using platform::OutputCodec;
using test::ReadBytes;
using test::RunCommand;

constexpr std::size_t kCaptureBlock = 10240;

struct Case {
  const char* name;
  CodecSetup setup;
  std::uint32_t sourceRate;
  std::uint16_t sourceChannels;
  const char* ffprobeCodec;
  bool soxReads;
  // Lowest normalised correlation of the decoded sound with the input. Lossless and sample
  // formats keep the waveform; the ADPCMs lose about 25 dB on a pure tone; GSM models speech
  // and keeps a tone's shape only roughly; MP3 at these rates keeps it well.
  double minCorrelation;
  // The take's blocks are float (a 24-bit take), reduced to 16 bits with dither for the codec.
  bool wide = false;
};

// The case's name, for the test's name and wherever the test shows its parameter.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::string Ffprobe(const std::string& entry, const std::string& path) {
  return RunCommand("ffprobe -v error -show_entries stream=" + entry + " -of default=nw=1:nk=1 '" +
                    path + "'");
}

// The decoded file as 16-bit samples at its own rate and channels.
std::vector<std::int16_t> Decode(const std::string& path, const std::string& raw) {
  RunCommand("ffmpeg -v error -y -i '" + path + "' -f s16le -acodec pcm_s16le '" + raw + "'");
  const auto bytes = ReadBytes(raw);
  std::vector<std::int16_t> samples(bytes.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return samples;
}

// What SineBytes gives at time t, mixed down when the output has fewer channels.
double Expected(double t, int channel, int sourceChannels, int outChannels) {
  auto tone = [&](int c) { return 12000.0 * std::sin(2.0 * M_PI * 440.0 * (c + 1) * t); };
  if (outChannels == sourceChannels) return tone(channel);
  double sum = 0;
  for (int c = 0; c < sourceChannels; ++c)
    sum += tone(c);
  return outChannels < sourceChannels ? sum / sourceChannels : tone(0);
}

double Correlation(const std::vector<std::int16_t>& decoded, const Case& c, std::size_t frames,
                   std::size_t lag) {
  const int ch = c.setup.channels;
  double xy = 0, xx = 0, yy = 0;
  for (std::size_t n = 0; n < frames && (n + lag) * ch + ch <= decoded.size(); ++n)
    for (int k = 0; k < ch; ++k) {
      const double x = Expected(static_cast<double>(n) / c.setup.rate, k, c.sourceChannels, ch);
      const double y = decoded[(n + lag) * ch + static_cast<std::size_t>(k)];
      xy += x * y;
      xx += x * x;
      yy += y * y;
    }
  return (xx > 0 && yy > 0) ? xy / std::sqrt(xx * yy) : 0;
}

// The normalised correlation of the decoded frames with the input at the codec's delay, found
// as the best lag up to maxLag over the first quarter second.
double BestCorrelation(const std::vector<std::int16_t>& decoded, const Case& c, std::size_t frames,
                       std::size_t maxLag, std::size_t& lagFound) {
  double best = -1;
  for (std::size_t lag = 0; lag <= maxLag; ++lag) {
    const double r = Correlation(decoded, c, std::min<std::size_t>(frames, c.setup.rate / 4), lag);
    if (r > best) {
      best = r;
      lagFound = lag;
    }
  }
  return Correlation(decoded, c, frames, lagFound);
}

// 16-bit samples as a wide take's float blocks carry them.
std::vector<std::uint8_t> Widened(const std::vector<std::uint8_t>& pcm16) {
  std::vector<std::uint8_t> out(pcm16.size() * 2);
  for (std::size_t i = 0; i + 1 < pcm16.size(); i += 2) {
    const float v = static_cast<std::int16_t>(pcm16[i] | (pcm16[i + 1] << 8)) / 32768.0f;
    std::memcpy(out.data() + 2 * i, &v, sizeof v);
  }
  return out;
}

class CodecFileTest : public ::testing::TestWithParam<Case> {
protected:
  test::TempDir dir_;
};

TEST_P(CodecFileTest, OtherProgramsReadEverySampleOfIt) {
  const Case& c = GetParam();
  EncoderWAV encoder(std::make_shared<platform::PosixFileSystem>(), platform::MakeCodecAcm());
  const auto record = CodecFormats::Record(c.setup).Serialize();
  encoder.SetFormat(record.data(), static_cast<std::int32_t>(record.size()), "", "");
  const std::string path = dir_.File("take.wav");
  const TakeFormat take{static_cast<std::int32_t>(c.sourceRate),
                        static_cast<std::int16_t>(c.sourceChannels),
                        c.wide ? SampleFormat::S24In4 : SampleFormat::S16};
  encoder.CapturedFormat(take.captured);
  ASSERT_EQ(EncoderWAV::ENC_OK, encoder.Encoder_EncoderInit(take.Blocks(), path));
  // Two seconds and a bit, in capture-sized blocks that hold no whole number of codec blocks.
  const std::size_t sourceFrames = 2 * c.sourceRate + 777;
  auto input = test::SineBytes(sourceFrames, c.sourceChannels, static_cast<int>(c.sourceRate));
  if (c.wide) input = Widened(input);
  const std::size_t captureBlock = kCaptureBlock * (c.wide ? 2 : 1);
  for (std::size_t at = 0; at < input.size(); at += captureBlock) {
    const auto length = static_cast<std::int32_t>(std::min(captureBlock, input.size() - at));
    std::int32_t used = 0;
    ASSERT_EQ(EncoderWAV::ENC_OK, encoder.Encoder_Encode(input.data() + at, length, used));
  }
  ASSERT_EQ(EncoderWAV::ENC_OK, encoder.Encoder_EncoderClose());

  EXPECT_EQ(std::string(c.ffprobeCodec) + "\n" + std::to_string(c.setup.rate) + "\n" +
                std::to_string(c.setup.channels),
            Ffprobe("codec_name,sample_rate,channels", path));

  // Every input sample is in the file: at least all of them, at most one block (and for MP3 the
  // encoder's delay, which a WAV file cannot tell the decoder to drop) more.
  const std::size_t frames = sourceFrames * c.setup.rate / c.sourceRate;
  const std::size_t block = std::max<std::uint32_t>(CodecFormats::SamplesPerBlock(c.setup), 1);
  const std::size_t delay = c.setup.codec == OutputCodec::Mp3 ? 1105 + block : 0;
  const auto decoded = Decode(path, dir_.File("decoded.raw"));
  const std::size_t decodedFrames = decoded.size() / c.setup.channels;
  EXPECT_GE(decodedFrames, frames);
  EXPECT_LE(decodedFrames, frames + block + delay);

  // ffprobe estimates an ADPCM file's length from 4 bits a sample, which leaves out each
  // block's header bytes, so it may read that much longer.
  const double inputSeconds = static_cast<double>(sourceFrames) / c.sourceRate;
  const double seconds = std::stod(Ffprobe("duration", path));
  const double headerShare = c.setup.codec == OutputCodec::ImaAdpcm  ? 4.0 * c.setup.channels
                             : c.setup.codec == OutputCodec::MsAdpcm ? 7.0 * c.setup.channels
                                                                     : 0.0;
  const auto blockAlign = CodecFormats::Record(c.setup).blockAlign;
  EXPECT_NEAR(inputSeconds, seconds,
              static_cast<double>(block + delay + 1) / c.setup.rate +
                  inputSeconds * headerShare / blockAlign);

  std::size_t lag = 0;
  const double r = BestCorrelation(decoded, c, frames, delay + 64, lag);
  EXPECT_GE(r, c.minCorrelation) << "at a lag of " << lag << " frames";
  RecordProperty("correlation", std::to_string(r));

  if (c.soxReads) {
    std::ostringstream expected;
    expected << c.setup.rate << "\n" << c.setup.channels;
    EXPECT_EQ(expected.str(), RunCommand("soxi -r '" + path + "'; soxi -c '" + path + "'"));
    const double soxSeconds = std::stod(RunCommand("soxi -D '" + path + "'"));
    EXPECT_NEAR(static_cast<double>(decodedFrames) / c.setup.rate, soxSeconds,
                static_cast<double>(block + 1) / c.setup.rate);
  }
}

const Case kCases[] = {
    {"pcm16", {OutputCodec::Pcm16, 44100, 2}, 44100, 2, "pcm_s16le", true, 0.9999},
    {"pcm8", {OutputCodec::Pcm8, 44100, 2}, 44100, 2, "pcm_u8", true, 0.999},
    {"pcm16_resampled_mono", {OutputCodec::Pcm16, 22050, 1}, 44100, 2, "pcm_s16le", true, 0.999},
    {"pcm8_8000_from_mono", {OutputCodec::Pcm8, 8000, 1}, 11025, 1, "pcm_u8", true, 0.999},
    {"pcm16_upmixed_48000", {OutputCodec::Pcm16, 48000, 2}, 22050, 1, "pcm_s16le", true, 0.999},
    {"float", {OutputCodec::Float, 44100, 2}, 44100, 2, "pcm_f32le", true, 0.9999},
    {"alaw", {OutputCodec::Alaw, 44100, 2}, 44100, 2, "pcm_alaw", true, 0.999},
    {"mulaw", {OutputCodec::Mulaw, 22050, 1}, 22050, 1, "pcm_mulaw", true, 0.999},
    {"ima_adpcm", {OutputCodec::ImaAdpcm, 44100, 2}, 44100, 2, "adpcm_ima_wav", true, 0.99},
    {"ima_adpcm_mono", {OutputCodec::ImaAdpcm, 8000, 1}, 8000, 1, "adpcm_ima_wav", true, 0.99},
    {"ms_adpcm", {OutputCodec::MsAdpcm, 44100, 2}, 44100, 2, "adpcm_ms", true, 0.99},
    {"ms_adpcm_mono", {OutputCodec::MsAdpcm, 11025, 1}, 11025, 1, "adpcm_ms", true, 0.99},
    {"gsm", {OutputCodec::Gsm, 8000, 1}, 44100, 2, "gsm_ms", true, 0.9},
    {"gsm_from_mono", {OutputCodec::Gsm, 8000, 1}, 8000, 1, "gsm_ms", true, 0.9},
    {"mp3_128", {OutputCodec::Mp3, 44100, 2, 128}, 44100, 2, "mp3", false, 0.99},
    {"mp3_32_mono", {OutputCodec::Mp3, 22050, 1, 32}, 22050, 1, "mp3", false, 0.95},
    {"mp3_16_mono_8000", {OutputCodec::Mp3, 8000, 1, 16}, 8000, 1, "mp3", false, 0.9},
    // A wide take reaches every codec as 16 bits.
    {"ima_adpcm_of_24_bits",
     {OutputCodec::ImaAdpcm, 44100, 2},
     44100,
     2,
     "adpcm_ima_wav",
     true,
     0.99,
     true},
    {"pcm16_resampled_of_24_bits",
     {OutputCodec::Pcm16, 22050, 1},
     44100,
     2,
     "pcm_s16le",
     true,
     0.999,
     true},
    {"mp3_of_24_bits", {OutputCodec::Mp3, 44100, 2, 128}, 44100, 2, "mp3", false, 0.99, true},
    {"gsm_of_24_bits", {OutputCodec::Gsm, 8000, 1}, 44100, 2, "gsm_ms", true, 0.9, true},
};

INSTANTIATE_TEST_SUITE_P(Formats, CodecFileTest, ::testing::ValuesIn(kCases),
                         ::testing::PrintToStringParamName());

// A system without the codec library (or with another major version of it) still records the
// sample formats: only they are offered, a codec's format opens nothing and creates no file, and
// the PCM file is whole.
TEST(CodecLibraryMissing, OnlyTheSampleFormatsAreOfferedAndWritten) {
  auto av = std::make_shared<platform::AvLibrary>(platform::AvLibrary::Names{
      "libavutil.so.missing", "libswresample.so.missing", "libavcodec.so.missing"});
  const auto acm = platform::MakeCodecAcm(av);
  const auto pcm = WaveFormat::MakePcm(44100, 2, 16);

  std::vector<std::string> offered;
  for (const auto& choice : acm->Conversions(pcm))
    offered.push_back(choice.formatTag + " - " + choice.format);
  EXPECT_EQ(offered, (std::vector<std::string>{
                         "PCM - 44.1 kHz 16 Bit Stereo", "PCM - 44.1 kHz 24 Bit Stereo",
                         "PCM - 44.1 kHz 32 Bit Stereo", "IEEE Float - 44.1 kHz 32 Bit Stereo"}));
  EXPECT_FALSE(av->Available());

  test::TempDir dir;
  EncoderWAV encoder(std::make_shared<platform::PosixFileSystem>(), acm);
  const auto mp3 = CodecFormats::Record({OutputCodec::Mp3, 44100, 2, 128}).Serialize();
  encoder.SetFormat(mp3.data(), static_cast<std::int32_t>(mp3.size()), "", "");
  EXPECT_EQ(EncoderWAV::ENC_INITFAILED,
            encoder.Encoder_EncoderInit(test::Pcm16(44100, 2), dir.File("mp3.wav")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("mp3.wav")));

  const auto record = pcm.Serialize();
  encoder.SetFormat(record.data(), static_cast<std::int32_t>(record.size()), "", "");
  ASSERT_EQ(EncoderWAV::ENC_OK,
            encoder.Encoder_EncoderInit(test::Pcm16(44100, 2), dir.File("pcm.wav")));
  const auto input = test::SineBytes(44100, 2, 44100);
  std::int32_t used = 0;
  ASSERT_EQ(EncoderWAV::ENC_OK,
            encoder.Encoder_Encode(input.data(), static_cast<std::int32_t>(input.size()), used));
  ASSERT_EQ(EncoderWAV::ENC_OK, encoder.Encoder_EncoderClose());
  EXPECT_EQ("pcm_s16le\n44100\n2\n1.000000",
            Ffprobe("codec_name,sample_rate,channels,duration", dir.File("pcm.wav")));
}

// A format chosen for one capture, met with another: the same codec at the new rate and channels
// (MP3 at the nearest bit rate the rate allows), a rate or channel count picked apart from the
// capture kept, and nothing where the codec has no format for the capture.
TEST(FormatFollowerTest, TheSameCodecForTheNewCaptureWhereItHasOne) {
  using enum OutputCodec;
  const auto acm = platform::MakeCodecAcm();
  const FormatFollower follower(*acm);
  struct Capture {
    std::uint32_t rate;
    std::uint16_t channels;
  };
  const struct {
    const char* name;
    CodecSetup chosen;
    Capture madeFor;
    Capture capture;
    std::optional<CodecSetup> followed;
  } cases[] = {
      {"mp3, lower rate", {Mp3, 44100, 2, 128}, {44100, 2}, {22050, 2}, {{Mp3, 22050, 2, 128}}},
      {"mp3, nearest kbps", {Mp3, 44100, 2, 320}, {44100, 2}, {11025, 1}, {{Mp3, 11025, 1, 64}}},
      {"mp3 has no such rate", {Mp3, 44100, 2, 128}, {44100, 2}, {12345, 2}, {}},
      {"adpcm", {ImaAdpcm, 44100, 2, 0}, {44100, 2}, {8000, 1}, {{ImaAdpcm, 8000, 1, 0}}},
      {"pcm", {Pcm8, 44100, 2, 0}, {44100, 2}, {22050, 1}, {{Pcm8, 22050, 1, 0}}},
      // A rate and channels picked apart from the capture, and GSM's one rate, stay.
      {"pcm resampled", {Pcm16, 8000, 1, 0}, {44100, 2}, {22050, 2}, {{Pcm16, 8000, 1, 0}}},
      {"gsm", {Gsm, 8000, 1, 0}, {8000, 1}, {22050, 2}, {{Gsm, 8000, 1, 0}}},
      // The sample formats keep their depth; PCM 32 and float, alike in their records' tag and
      // size, stay apart; 16 bits become extensible past two channels.
      {"pcm24", {Pcm24, 44100, 2, 0}, {44100, 2}, {96000, 1}, {{Pcm24, 96000, 1, 0}}},
      {"pcm32", {Pcm32, 44100, 2, 0}, {44100, 2}, {48000, 6}, {{Pcm32, 48000, 6, 0}}},
      {"float", {Float, 44100, 8, 0}, {44100, 8}, {22050, 2}, {{Float, 22050, 2, 0}}},
      {"pcm16 to quad", {Pcm16, 44100, 2, 0}, {44100, 2}, {44100, 4}, {{Pcm16, 44100, 4, 0}}},
      {"pcm8 has no quad", {Pcm8, 44100, 2, 0}, {44100, 2}, {44100, 4}, {}},
  };
  for (const auto& c : cases) {
    const WaveFormat capture = test::Pcm16(c.capture.rate, c.capture.channels);
    const auto followed = follower.Follow(CodecFormats::Record(c.chosen),
                                          test::Pcm16(c.madeFor.rate, c.madeFor.channels), capture);
    ASSERT_EQ(followed.has_value(), c.followed.has_value()) << c.name;
    if (!followed) continue;
    EXPECT_EQ(followed->record, CodecFormats::Record(*c.followed)) << c.name;
    // The sample formats are made by the encoder, with no stream from 16-bit PCM.
    if (!CodecFormats::SampleFormatOf(c.chosen.codec)) {
      EXPECT_TRUE(follower.Converts(capture, followed->record)) << c.name;
    }
  }
}

std::vector<std::string> Listed(const std::vector<platform::AcmFormatChoice>& choices) {
  std::vector<std::string> texts;
  for (const auto& choice : choices)
    texts.push_back(choice.formatTag + " - " + choice.format);
  return texts;
}

// The chooser lists 24 and 32 bits beside 16 at the take's rate and float beside the codecs; a
// take of more than two channels has only the sample formats. Every one listed is written.
TEST(SampleFormatChoices, TheChooserListsTheDepthsBesideTodaysFormats) {
  const auto acm = platform::MakeCodecAcm();
  const auto stereo = Listed(acm->Conversions(test::Pcm16(44100, 2)));
  const auto at = std::find(stereo.begin(), stereo.end(), "PCM - 44.1 kHz 16 Bit Stereo");
  ASSERT_LT(at + 2, stereo.end());
  EXPECT_EQ(at[1], "PCM - 44.1 kHz 24 Bit Stereo");
  EXPECT_EQ(at[2], "PCM - 44.1 kHz 32 Bit Stereo");
  EXPECT_EQ(std::count(stereo.begin(), stereo.end(), "IEEE Float - 44.1 kHz 32 Bit Stereo"), 1);
  EXPECT_EQ(std::count(stereo.begin(), stereo.end(), "IMA ADPCM - 44.1 kHz 4 Bit Stereo"), 1);

  const auto quad = acm->Conversions(test::Pcm16(48000, 4));
  EXPECT_EQ(Listed(quad), (std::vector<std::string>{"PCM - 48 kHz 16 Bit 4 Channels",
                                                    "PCM - 48 kHz 24 Bit 4 Channels",
                                                    "PCM - 48 kHz 32 Bit 4 Channels",
                                                    "IEEE Float - 48 kHz 32 Bit 4 Channels"}));
  EncoderWAV encoder(std::make_shared<platform::PosixFileSystem>(), acm);
  for (const auto& choice : quad) {
    const auto record = choice.record.Serialize();
    encoder.SetFormat(record.data(), static_cast<std::int32_t>(record.size()), "", "");
    EXPECT_EQ(encoder.Misfit(test::Pcm16(48000, 4)), "") << choice.format;
    EXPECT_NE(encoder.Misfit(test::Pcm16(44100, 4)), "") << choice.format;
  }
}

} // namespace
} // namespace corbelle
