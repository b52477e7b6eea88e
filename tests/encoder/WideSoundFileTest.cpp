// A wide take's float samples written as FLAC at 24 and 16 bits and as the lossy types, read back
// by sox, metaflac and ffmpeg: a 24-bit take into 24 bits comes back sample for sample, a take of
// more bits than the file holds has an error of white noise at the file's level, and a float take
// past full scale reaches the lossy codecs as it is.
#include "EncoderTestSupport.h"

#include "common/TakeFormat.h"
#include "encoder/SoundFileEncoder.h"
#include "platform/codecs/acm/AvStreamKind.h"
#include "platform/codecs/soundfile/SoundFileWriters.h"
#include "platform/system/file/PosixFileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numeric>

namespace corbelle {
namespace {

using platform::SoundFileType;
using test::ReadBytes;
using test::RunCommand;

constexpr std::int32_t kRate = 48000;
constexpr std::size_t kBlockFrames = 4800;

std::unique_ptr<SoundFileEncoder> MakeEncoder(SoundFileType type) {
  const auto acm = platform::MakeCodecAcm();
  auto encoder = std::make_unique<SoundFileEncoder>(std::make_shared<platform::PosixFileSystem>(),
                                                    acm, platform::MakeSoundFileWriter(acm));
  encoder->SetType(type);
  return encoder;
}

// The take written in blocks of 0.1 s, as the capture hands them on; false at a refusal.
bool WriteTake(SoundFileEncoder& encoder, const TakeFormat& take, const std::string& path,
               const std::vector<float>& samples) {
  encoder.CapturedFormat(take.captured);
  if (encoder.Encoder_EncoderInit(take.Blocks(), path) != TakeEncoder::ENC_OK) return false;
  const std::size_t block = kBlockFrames * static_cast<std::size_t>(take.channels);
  for (std::size_t at = 0; at < samples.size(); at += block) {
    const auto values = std::min(block, samples.size() - at);
    std::int32_t used = 0;
    if (encoder.Encoder_Encode(samples.data() + at, static_cast<std::int32_t>(values * 4), used) !=
        TakeEncoder::ENC_OK)
      return false;
  }
  return encoder.Encoder_EncoderClose() == TakeEncoder::ENC_OK;
}

// Every sample of the file as sox reads it, as a signed integer of bits.
std::vector<std::int32_t> SoxSamples(const std::string& path, int bits) {
  const std::string raw = path + ".s32";
  auto samples =
      test::SamplesWrittenBy<std::int32_t>("sox '" + path + "' -t s32 '" + raw + "'", raw);
  for (auto& s : samples)
    s >>= 32 - bits;
  return samples;
}

std::vector<float> FfmpegFloats(const std::string& path) {
  const std::string raw = path + ".f32";
  return test::SamplesWrittenBy<float>(
      "ffmpeg -v error -y -i '" + path + "' -f f32le -acodec pcm_f32le '" + raw + "'", raw);
}

// The correlation of a and b from offset lag of b on.
double Correlation(const std::vector<double>& a, const std::vector<double>& b, std::size_t lag) {
  const std::size_t n = std::min(a.size(), b.size()) - lag;
  double ab = 0, aa = 0, bb = 0;
  for (std::size_t i = 0; i < n; ++i) {
    ab += a[i] * b[i + lag];
    aa += a[i] * a[i];
    bb += b[i + lag] * b[i + lag];
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

double Rms(const std::vector<double>& values) {
  const double sum = std::inner_product(values.begin(), values.end(), values.begin(), 0.0);
  return std::sqrt(sum / static_cast<double>(values.size()));
}

class WideFlacTest : public ::testing::Test {
protected:
  test::TempDir dir_;
};

// Values a 24-bit take can hold, the ends of the range among them, written at 24 bits and
// read back by sox as they were captured.
TEST_F(WideFlacTest, A24BitTakeIntoA24BitFileComesBackSampleForSample) {
  const TakeFormat take{kRate, 2, SampleFormat::S24In4};
  std::vector<std::int32_t> values{-8388608, 8388607, 0, 1, -1};
  // Spread over the whole range, each low bit taken as often as the others.
  for (std::int64_t i = 0; values.size() < 2 * kRate; ++i)
    values.push_back(static_cast<std::int32_t>((i * 1103515245 + 12345) % 16777216) - 8388608);
  std::vector<float> samples;
  for (const auto v : values)
    samples.push_back(static_cast<float>(v) / 8388608.0F);
  auto encoder = MakeEncoder(SoundFileType::Flac);
  ASSERT_TRUE(encoder->SetBits(24));
  const std::string path = dir_.File("take.flac");
  ASSERT_TRUE(WriteTake(*encoder, take, path, samples));
  EXPECT_EQ(RunCommand("metaflac --show-bps '" + path + "'"), "24");
  EXPECT_EQ(SoxSamples(path, 24), values);
}

// What a crash leaves of a 24-bit take: the file as it stands after a second of blocks says it
// is 24 bits and how many frames it holds (STREAMINFO, brought up to date as frames go out),
// and those are the take's first, sample for sample.
TEST_F(WideFlacTest, A24BitFileCutOffMidTakeSaysItsDepthAndTheFramesItHolds) {
  const TakeFormat take{kRate, 1, SampleFormat::S24In4};
  std::vector<float> samples(kRate);
  std::vector<std::int32_t> values(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    values[i] = static_cast<std::int32_t>((static_cast<std::int64_t>(i) * 7919 * 7919) % 16777216) -
                8388608;
    samples[i] = static_cast<float>(values[i]) / 8388608.0F;
  }
  auto encoder = MakeEncoder(SoundFileType::Flac);
  ASSERT_TRUE(encoder->SetBits(24));
  const std::string path = dir_.File("take.flac");
  encoder->CapturedFormat(take.captured);
  ASSERT_EQ(encoder->Encoder_EncoderInit(take.Blocks(), path), TakeEncoder::ENC_OK);
  std::int32_t used = 0;
  ASSERT_EQ(
      encoder->Encoder_Encode(samples.data(), static_cast<std::int32_t>(samples.size() * 4), used),
      TakeEncoder::ENC_OK);
  const std::string cut = dir_.File("cut.flac");
  test::WriteBytes(cut, ReadBytes(path));
  EXPECT_EQ(RunCommand("metaflac --show-bps '" + cut + "'"), "24");
  const auto held = std::stoll(RunCommand("metaflac --show-total-samples '" + cut + "'"));
  EXPECT_GT(held, kRate / 2);
  const auto read = SoxSamples(cut, 24);
  ASSERT_EQ(static_cast<std::int64_t>(read.size()), held);
  EXPECT_TRUE(std::equal(read.begin(), read.end(), values.begin()));
  EXPECT_EQ(encoder->Encoder_EncoderClose(), TakeEncoder::ENC_OK);
}

// A tone loud and one only a few steps of the file's depth high, each taken at more bits than
// the file holds: the error (what sox reads less the take at the file's scale) is TPDF dither's,
// 0.5 LSB RMS, where rounding alone gives 0.29 and a pattern of the tone; it owes nothing to the
// signal and nothing to the error a sample before.
TEST_F(WideFlacTest, AWiderTakeIntoFewerBitsHasAWhiteErrorAtTheFilesLevel) {
  struct Case {
    SampleFormat captured;
    std::uint16_t bits;
  };
  const Case cases[] = {{SampleFormat::S32, 24},
                        {SampleFormat::F32, 24},
                        {SampleFormat::S24In4, 16},
                        {SampleFormat::F32, 16}};
  for (const Case& c : cases)
    for (const double stepsHigh : {3.3, 0.9 * (1 << (c.bits - 1))}) {
      SCOPED_TRACE(std::string(InfoOf(c.captured).name) + " into " + std::to_string(c.bits) +
                   " bits, a tone " + std::to_string(stepsHigh) + " LSB high");
      const double scale = std::ldexp(1.0, c.bits - 1);
      std::vector<float> samples(kRate);
      for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(
            stepsHigh / scale * std::sin(2 * M_PI * 997.0 * static_cast<double>(i) / kRate));
      auto encoder = MakeEncoder(SoundFileType::Flac);
      ASSERT_TRUE(encoder->SetBits(c.bits));
      const std::string path = dir_.File("take.flac");
      ASSERT_TRUE(WriteTake(*encoder, TakeFormat{kRate, 1, c.captured}, path, samples));
      EXPECT_EQ(RunCommand("metaflac --show-bps '" + path + "'"), std::to_string(c.bits));
      const auto read = SoxSamples(path, c.bits);
      ASSERT_EQ(read.size(), samples.size());
      std::vector<double> error(read.size()), signal(read.size());
      for (std::size_t i = 0; i < read.size(); ++i) {
        signal[i] = static_cast<double>(samples[i]) * scale;
        error[i] = read[i] - signal[i];
      }
      EXPECT_NEAR(Rms(error), 0.5, 0.03);
      EXPECT_LT(std::abs(Correlation(error, signal, 0)), 0.03);
      for (std::size_t lag = 1; lag <= 8; ++lag)
        EXPECT_LT(std::abs(Correlation(error, error, lag)), 0.03) << "lag " << lag;
      EXPECT_LE(*std::max_element(error.begin(), error.end()), 1.5);
      std::printf("%s into %d bits, tone %.1f LSB: error %.3f LSB RMS, correlation with the tone "
                  "%.4f, with the error a sample before %.4f\n",
                  std::string(InfoOf(c.captured).name).c_str(), c.bits, stepsHigh, Rms(error),
                  Correlation(error, signal, 0), Correlation(error, error, 1));
    }
}

// A float take 3.5 dB past full scale: each lossy codec is given it as it is, so a float
// decoder reads it back past full scale at its level, neither clipped at full scale nor wrapped
// round (as a 16-bit copy would have had it). Opus's 48 kHz is reached through the resampler,
// of four channels too.
TEST(WideLossy, AFloatTakePastFullScaleIsEncodedAsItIs) {
  struct Case {
    const char* extension;
    SoundFileType type;
    std::int32_t rate;
    std::int16_t channels;
  };
  const Case cases[] = {
      {"ogg", SoundFileType::Vorbis, 44100, 2}, {"opus", SoundFileType::Opus, 44100, 2},
      {"opus", SoundFileType::Opus, 44100, 4},  {"opus", SoundFileType::Opus, 48000, 1},
      {"mp3", SoundFileType::Mp3, 44100, 2},    {"mp3", SoundFileType::Mp3, 48000, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.extension) + " " + std::to_string(c.rate) + " Hz " +
                 std::to_string(c.channels) + " ch");
    test::TempDir dir;
    const std::string path = dir.File(std::string("take.") + c.extension);
    std::vector<float> samples(static_cast<std::size_t>(c.rate) * 2 * c.channels);
    for (std::size_t i = 0; i < samples.size(); ++i)
      samples[i] = static_cast<float>(
          1.5 * std::sin(2 * M_PI * 441.0 * static_cast<double>(i / c.channels) / c.rate));
    auto encoder = MakeEncoder(c.type);
    encoder->FollowCapture(c.rate, c.channels);
    ASSERT_TRUE(
        WriteTake(*encoder, TakeFormat{c.rate, c.channels, SampleFormat::F32}, path, samples));
    const auto decoded = FfmpegFloats(path);
    ASSERT_GT(decoded.size(), samples.size() / 2);
    // The middle second, away from the codecs' delay and their first frames.
    const std::vector<double> middle(
        decoded.begin() + static_cast<std::ptrdiff_t>(decoded.size() / 4),
        decoded.end() - static_cast<std::ptrdiff_t>(decoded.size() / 4));
    const double peak =
        std::abs(*std::max_element(middle.begin(), middle.end(),
                                   [](double a, double b) { return std::abs(a) < std::abs(b); }));
    EXPECT_GT(peak, 1.3);
    EXPECT_NEAR(20 * std::log10(Rms(middle) / (1.5 / std::sqrt(2.0))), 0.0, 1.0);
  }
}

// The tone of each channel of an interleaved take: WAV's channel c (LFE the fourth from six on)
// gets its own, the LFE's low enough for Opus's low-passed LFE stream to keep.
double ToneOf(std::int16_t channel) { return channel == 3 ? 70.0 : 300.0 + 170.0 * channel; }

// The power at a frequency of one channel of interleaved floats (Goertzel).
double PowerAt(const std::vector<float>& frames, std::int16_t channels, std::int16_t channel,
               double hz, std::int32_t rate) {
  const double k = 2 * std::cos(2 * M_PI * hz / rate);
  double s1 = 0, s2 = 0;
  for (std::size_t i = static_cast<std::size_t>(channel); i < frames.size(); i += channels) {
    const double s = frames[i] + k * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  return s1 * s1 + s2 * s2 - k * s1 * s2;
}

// Takes of 3 to 8 channels, a tone for each, into FLAC and the Ogg types: the file says its
// channels and their layout as a reader names it, and a decoder (which gives them back in WAV's
// order, or its layout's) finds each tone in its own channel, so the Vorbis order of the Ogg types
// is right; a 24-bit FLAC file holds the take sample for sample.
TEST(MultichannelFiles, EachChannelReachesItsPlaceInTheFile) {
  struct Case {
    const char* extension;
    SoundFileType type;
    std::uint16_t bits; // FLAC's; 0 for the lossy types
    std::int16_t channels;
    const char* layout; // ffprobe's
    // The take's channel in each decoded one where the decoder's layout has another order:
    // ffmpeg's 6.1 is FL FR FC LFE BC SL SR, WAV's 7 channels FL FR FC LFE BL BR BC.
    const char* decodedFrom = "01234567";
  };
  const Case cases[] = {
      {"flac", SoundFileType::Flac, 24, 4, "quad"},
      {"flac", SoundFileType::Flac, 16, 6, "5.1(side)"},
      {"flac", SoundFileType::Flac, 24, 8, "7.1"},
      {"ogg", SoundFileType::Vorbis, 0, 3, "3.0"},
      {"ogg", SoundFileType::Vorbis, 0, 5, "5.0"},
      {"ogg", SoundFileType::Vorbis, 0, 6, "5.1"},
      {"ogg", SoundFileType::Vorbis, 0, 7, "6.1", "0123645"},
      {"ogg", SoundFileType::Vorbis, 0, 8, "7.1"},
      {"opus", SoundFileType::Opus, 0, 6, "5.1"},
      {"opus", SoundFileType::Opus, 0, 8, "7.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.extension) + " " + std::to_string(c.bits) + " bits " +
                 std::to_string(c.channels) + " ch");
    test::TempDir dir;
    const std::string path = dir.File(std::string("take.") + c.extension);
    std::vector<float> samples(static_cast<std::size_t>(kRate) * c.channels);
    std::vector<std::int32_t> values(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const auto channel = static_cast<std::int16_t>(i % c.channels);
      const double t = static_cast<double>(i / c.channels) / kRate;
      values[i] = static_cast<std::int32_t>(
          std::lround(0.4 * 8388608 * std::sin(2 * M_PI * ToneOf(channel) * t)));
      samples[i] = static_cast<float>(values[i]) / 8388608.0F;
    }
    auto encoder = MakeEncoder(c.type);
    if (c.bits != 0) {
      ASSERT_TRUE(encoder->SetBits(c.bits));
    }
    ASSERT_EQ(encoder->FollowCapture(kRate, c.channels), "");
    ASSERT_TRUE(
        WriteTake(*encoder, TakeFormat{kRate, c.channels, SampleFormat::S24In4}, path, samples));
    EXPECT_EQ(RunCommand("ffprobe -v error -show_entries stream=channels,channel_layout -of "
                         "csv=p=0 '" +
                         path + "'"),
              std::to_string(c.channels) + "," + c.layout);
    if (c.bits == 24) {
      EXPECT_EQ(SoxSamples(path, 24), values);
    }
    const auto decoded = FfmpegFloats(path);
    ASSERT_GE(decoded.size(), samples.size() / 2);
    for (std::int16_t channel = 0; channel < c.channels; ++channel) {
      std::vector<double> powers;
      for (std::int16_t tone = 0; tone < c.channels; ++tone)
        powers.push_back(PowerAt(decoded, c.channels, channel, ToneOf(tone), kRate));
      EXPECT_EQ(std::max_element(powers.begin(), powers.end()) - powers.begin(),
                c.decodedFrom[channel] - '0')
          << "the tone in channel " << channel;
    }
  }
}

// MP3 holds one or two channels, and says so before a file is begun.
TEST(MultichannelFiles, Mp3RefusesMoreThanTwoChannels) {
  auto encoder = MakeEncoder(SoundFileType::Mp3);
  test::TempDir dir;
  const TakeFormat take{kRate, 4, SampleFormat::F32};
  EXPECT_NE(encoder->Misfit(take.Blocks()).find("MP3 files hold one or two channels"),
            std::string::npos);
  EXPECT_NE(encoder->Encoder_EncoderInit(take.Blocks(), dir.File("take.mp3")), TakeEncoder::ENC_OK);
  EXPECT_FALSE(std::filesystem::exists(dir.File("take.mp3")));
}

} // namespace
} // namespace corbelle
