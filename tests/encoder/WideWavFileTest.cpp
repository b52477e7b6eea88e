// Takes of every depth written as WAV files and read back by sox, ffmpeg and ffprobe: the sample
// formats come back sample for sample, their headers are the ones readers expect, and where a
// file has fewer bits than the take the error left is white dither, not the low bits cut.
#include "EncoderTestSupport.h"

#include "common/TakeFormat.h"
#include "encoder/EncoderWAV.h"
#include "platform/codecs/acm/AvStreamKind.h"
#include "platform/codecs/acm/CodecFormats.h"
#include "platform/codecs/acm/FakeAcm.h"
#include "platform/system/file/PosixFileSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <ostream>

namespace corbelle {
namespace {

using platform::CodecFormats;
using platform::OutputCodec;
using test::ReadBytes;
using test::RunCommand;

constexpr std::uint32_t kRate = 44100;

// A wide take's block: each channel a tone of its own at 0.9 of full scale on the 24-bit grid,
// and first the values a file's range ends at: full scale, past it, the most negative.
std::vector<float> WideSamples(std::size_t frames, int channels) {
  const float ends[] = {1.0f, -1.0f, 1.5f, -1.75f, 0.5f / 8388608.0f, -3.0f / 8388608.0f};
  std::vector<float> out(frames * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<int>(i % static_cast<std::size_t>(channels));
    const double t = static_cast<double>(i / static_cast<std::size_t>(channels)) / kRate;
    const double v = 0.9 * std::sin(2 * M_PI * 220.0 * (c + 1) * t);
    out[i] =
        i < std::size(ends) ? ends[i] : static_cast<float>(std::round(v * 8388608.0) / 8388608.0);
  }
  return out;
}

std::vector<std::int16_t> NarrowSamples(std::size_t frames, int channels) {
  std::vector<std::int16_t> out(frames * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<std::int16_t>(i == 0   ? -32768
                                       : i == 1 ? 32767
                                                : (i * 7919) % 65536 - 32768);
  return out;
}

template <class T> std::vector<std::uint8_t> Bytes(const std::vector<T>& samples) {
  std::vector<std::uint8_t> out(samples.size() * sizeof(T));
  std::memcpy(out.data(), samples.data(), out.size());
  return out;
}

// The contract's scale, written out: full scale 2^(N-1), rounded to nearest, clipped.
std::vector<std::uint8_t> Expected(OutputCodec codec, const std::vector<double>& values) {
  const int bits = codec == OutputCodec::Pcm16 ? 16 : codec == OutputCodec::Pcm24 ? 24 : 32;
  std::vector<std::uint8_t> out;
  for (const double v : values) {
    if (codec == OutputCodec::Float) {
      const auto f = static_cast<float>(v);
      const auto* p = reinterpret_cast<const std::uint8_t*>(&f);
      out.insert(out.end(), p, p + 4);
      continue;
    }
    const double full = std::ldexp(1.0, bits - 1);
    const auto n = static_cast<std::int64_t>(std::clamp(std::nearbyint(v * full), -full, full - 1));
    for (int b = 0; b < bits / 8; ++b)
      out.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(n) >> (8 * b)));
  }
  return out;
}

// The file's samples as an independent reader decodes them, in the file's own format: sox for
// integers, ffmpeg for float (sox would clip what passes full scale).
std::vector<std::uint8_t> ReadSamples(OutputCodec codec, const std::string& path,
                                      const std::string& raw) {
  if (codec == OutputCodec::Float)
    RunCommand("ffmpeg -v error -y -i '" + path + "' -f f32le -c:a pcm_f32le '" + raw + "'");
  else
    RunCommand("sox -V1 '" + path + "' -t raw -e signed-integer -L -b " +
               (codec == OutputCodec::Pcm16   ? "16"
                : codec == OutputCodec::Pcm24 ? "24"
                                              : "32") +
               " '" + raw + "'");
  return ReadBytes(raw);
}

std::string Probe(const std::string& path) {
  return RunCommand("ffprobe -v error -show_entries "
                    "stream=codec_name,channels,channel_layout,bits_per_sample -of csv=p=0 '" +
                    path + "'");
}

struct Case {
  const char* name;
  OutputCodec codec;
  std::uint16_t channels;
  SampleFormat captured; // S16: the take's blocks are 16-bit, else float
  const char* probe;     // codec, channels, layout, bits as ffprobe reads them
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class WideWavFileTest : public ::testing::TestWithParam<Case> {
protected:
  test::TempDir dir_;
};

// The take in blocks that end inside a frame of no file's: a refreshed header in between says
// how much is in the file, whole frames of its depth, while the take is still open.
TEST_P(WideWavFileTest, ReadersGetEverySampleAtTheFilesDepth) {
  const Case& c = GetParam();
  EncoderWAV encoder(std::make_shared<platform::PosixFileSystem>(), platform::MakeCodecAcm());
  const auto record = CodecFormats::Record({c.codec, kRate, c.channels}).Serialize();
  encoder.SetFormat(record.data(), static_cast<std::int32_t>(record.size()), "", "");
  encoder.CapturedFormat(c.captured);
  const TakeFormat take{kRate, static_cast<std::int16_t>(c.channels), c.captured};
  const std::string path = dir_.File("take.wav");
  ASSERT_EQ(EncoderWAV::ENC_OK, encoder.Encoder_EncoderInit(take.Blocks(), path));

  const std::size_t frames = kRate + 333;
  std::vector<std::uint8_t> input;
  std::vector<double> values;
  if (take.IsWide()) {
    const auto samples = WideSamples(frames, c.channels);
    input = Bytes(samples);
    values.assign(samples.begin(), samples.end());
  } else {
    const auto samples = NarrowSamples(frames, c.channels);
    input = Bytes(samples);
    for (const auto s : samples)
      values.push_back(s / 32768.0);
  }
  const std::size_t block = 4099 * static_cast<std::size_t>(take.BlockFrameBytes());
  for (std::size_t at = 0; at < input.size(); at += block) {
    const auto length = static_cast<std::int32_t>(std::min(block, input.size() - at));
    std::int32_t used = 0;
    ASSERT_EQ(EncoderWAV::ENC_OK, encoder.Encoder_Encode(input.data() + at, length, used));
    ASSERT_EQ(length, used);
    if (at == 0) {
      EXPECT_EQ("4099", RunCommand("soxi -s '" + path + "'")) << "while open";
    }
  }
  ASSERT_EQ(EncoderWAV::ENC_OK, encoder.Encoder_EncoderClose());

  EXPECT_EQ(c.probe, Probe(path));
  EXPECT_EQ(std::to_string(frames), RunCommand("soxi -s '" + path + "'"));
  EXPECT_TRUE(ReadSamples(c.codec, path, dir_.File("raw")) == Expected(c.codec, values));
}

const Case kCases[] = {
    {"pcm24_stereo", OutputCodec::Pcm24, 2, SampleFormat::S24In4, "pcm_s24le,2,stereo,24"},
    {"pcm24_mono", OutputCodec::Pcm24, 1, SampleFormat::S24In3, "pcm_s24le,1,mono,24"},
    {"pcm24_5_1", OutputCodec::Pcm24, 6, SampleFormat::S24In4, "pcm_s24le,6,5.1,24"},
    {"pcm32_stereo", OutputCodec::Pcm32, 2, SampleFormat::S32, "pcm_s32le,2,stereo,32"},
    {"pcm32_of_float_3", OutputCodec::Pcm32, 3, SampleFormat::F32, "pcm_s32le,3,3.0,32"},
    {"float_stereo", OutputCodec::Float, 2, SampleFormat::F32, "pcm_f32le,2,stereo,32"},
    {"float_of_24_bits_7_1", OutputCodec::Float, 8, SampleFormat::S24In4, "pcm_f32le,8,7.1,32"},
    {"float_5", OutputCodec::Float, 5, SampleFormat::F32, "pcm_f32le,5,5.0,32"},
    {"float_7", OutputCodec::Float, 7, SampleFormat::F32, "pcm_f32le,7,6.1(back),32"},
    // 16-bit takes: in more channels as they are, in wider files exactly.
    {"pcm16_quad", OutputCodec::Pcm16, 4, SampleFormat::S16, "pcm_s16le,4,quad,16"},
    {"pcm24_of_16_bits", OutputCodec::Pcm24, 2, SampleFormat::S16, "pcm_s24le,2,stereo,24"},
    {"float_of_16_bits", OutputCodec::Float, 2, SampleFormat::S16, "pcm_f32le,2,stereo,32"},
};

INSTANTIATE_TEST_SUITE_P(Depths, WideWavFileTest, ::testing::ValuesIn(kCases),
                         ::testing::PrintToStringParamName());

// The size limit goes by the file's bytes, 3 a sample at 24 bits, not by the float blocks': a file
// room for three blocks exactly holds three, and the take goes on in the next file, the files
// joined its samples.
TEST(WideTakeContinuation, ASizeLimitCountsTheFilesFramesAndTheNextFileGoesOn) {
  test::TempDir dir;
  EncoderWAV encoder(std::make_shared<platform::PosixFileSystem>(), platform::MakeCodecAcm());
  const WaveFormat output = CodecFormats::Record({OutputCodec::Pcm24, kRate, 2});
  const auto record = output.Serialize();
  encoder.SetFormat(record.data(), static_cast<std::int32_t>(record.size()), "", "");
  encoder.CapturedFormat(SampleFormat::S24In4);
  constexpr std::size_t kBlockFrames = 1000;
  encoder.SetFileSizeLimit(record.size() + 28 + 3 * kBlockFrames * 6);
  const TakeFormat take{kRate, 2, SampleFormat::S24In4};
  ASSERT_EQ(EncoderWAV::ENC_OK, encoder.Encoder_EncoderInit(take.Blocks(), dir.File("0.wav")));

  const auto samples = WideSamples(8 * kBlockFrames, 2);
  const auto input = Bytes(samples);
  const std::size_t block = kBlockFrames * static_cast<std::size_t>(take.BlockFrameBytes());
  int files = 1;
  for (std::size_t at = 0; at < input.size(); at += block) {
    std::int32_t used = 0;
    std::int32_t result =
        encoder.Encoder_Encode(input.data() + at, static_cast<std::int32_t>(block), used);
    if (result == EncoderWAV::ENC_SIZELIMIT) {
      ASSERT_EQ(EncoderWAV::ENC_OK,
                encoder.Encoder_ContinueIn(dir.File(std::to_string(files++) + ".wav")));
      result = encoder.Encoder_Encode(input.data() + at, static_cast<std::int32_t>(block), used);
    }
    ASSERT_EQ(EncoderWAV::ENC_OK, result) << at;
  }
  ASSERT_EQ(EncoderWAV::ENC_OK, encoder.Encoder_EncoderClose());

  ASSERT_EQ(files, 3);
  std::vector<std::uint8_t> joined;
  for (int i = 0; i < files; ++i) {
    const std::string path = dir.File(std::to_string(i) + ".wav");
    EXPECT_EQ(std::to_string(i < 2 ? 3 * kBlockFrames : 2 * kBlockFrames),
              RunCommand("soxi -s '" + path + "'"));
    const auto part = ReadSamples(OutputCodec::Pcm24, path, path + ".raw");
    joined.insert(joined.end(), part.begin(), part.end());
  }
  EXPECT_TRUE(joined == Expected(OutputCodec::Pcm24, {samples.begin(), samples.end()}));
}

// What is left of a 24-bit tone reduced to 16 bits: its mean, power, and likeness to the tone
// and to itself in 16-bit steps.
struct ReductionError {
  double mean = 0;
  double power = 0;
  // The largest power at the tone's harmonics (where an error that follows the signal goes), as
  // a share of white noise's at one frequency of that power.
  double harmonics = 0;
  // The largest correlation with itself a few samples on; white noise has none.
  double neighbours = 0;
};

constexpr std::size_t kToneFrames = 2 * kRate;
constexpr double kToneCycles = 882; // whole cycles in the take: 441 Hz
constexpr double kToneSteps = 3.3;  // in 16-bit steps: the rounding alone would follow it

std::vector<float> QuietTone() {
  std::vector<float> x(kToneFrames);
  for (std::size_t n = 0; n < x.size(); ++n)
    x[n] = static_cast<float>(
        std::round(kToneSteps * 256 * std::sin(2 * M_PI * kToneCycles * n / kToneFrames)) /
        8388608.0);
  return x;
}

ReductionError Measure(const std::vector<float>& tone, const std::vector<std::int16_t>& file) {
  ReductionError r;
  // The codec's file ends at its last whole block.
  if (file.size() > tone.size() || file.size() < tone.size() * 9 / 10) return {1e9, 1e9, 1e9, 1e9};
  std::vector<double> e(file.size());
  for (std::size_t n = 0; n < e.size(); ++n) {
    e[n] = file[n] - tone[n] * 32768.0;
    r.mean += e[n] / static_cast<double>(e.size());
  }
  for (const double v : e)
    r.power += (v - r.mean) * (v - r.mean) / static_cast<double>(e.size());
  for (int k = 1; k <= 9; ++k) {
    std::complex<double> sum = 0;
    for (std::size_t n = 0; n < e.size(); ++n)
      sum += e[n] * std::polar(1.0, -2 * M_PI * k * kToneCycles * n / kToneFrames);
    r.harmonics = std::max(r.harmonics, std::norm(sum) / (r.power * e.size()));
  }
  for (std::size_t lag = 1; lag <= 5; ++lag) {
    double c = 0;
    for (std::size_t n = lag; n < e.size(); ++n)
      c += (e[n] - r.mean) * (e[n - lag] - r.mean);
    r.neighbours = std::max(r.neighbours, std::abs(c / (r.power * e.size())));
  }
  return r;
}

std::vector<std::int16_t> Samples16(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::int16_t> out(bytes.size() / 2);
  std::memcpy(out.data(), bytes.data(), out.size() * 2);
  return out;
}

// The 16-bit samples a take of the tone becomes: as a PCM 16 file sox reads, or as what an IMA
// ADPCM stream is handed (the fake stream writes its input into the file as it is).
std::vector<std::int16_t> Reduced(bool toCodec, const std::string& path) {
  const auto acm = toCodec ? std::shared_ptr<platform::Acm>(std::make_shared<platform::FakeAcm>())
                           : platform::MakeCodecAcm();
  EncoderWAV encoder(std::make_shared<platform::PosixFileSystem>(), acm);
  const auto record =
      CodecFormats::Record({toCodec ? OutputCodec::ImaAdpcm : OutputCodec::Pcm16, kRate, 1})
          .Serialize();
  encoder.SetFormat(record.data(), static_cast<std::int32_t>(record.size()), "", "");
  encoder.CapturedFormat(SampleFormat::S24In4);
  const TakeFormat take{kRate, 1, SampleFormat::S24In4};
  if (encoder.Encoder_EncoderInit(take.Blocks(), path) != EncoderWAV::ENC_OK) return {};
  const auto input = Bytes(QuietTone());
  std::int32_t used = 0;
  encoder.Encoder_Encode(input.data(), static_cast<std::int32_t>(input.size()), used);
  encoder.Encoder_EncoderClose();
  if (!toCodec) {
    RunCommand("sox -V1 '" + path + "' -t raw -e signed-integer -b 16 -L '" + path + ".raw'");
    return Samples16(ReadBytes(path + ".raw"));
  }
  const auto bytes = ReadBytes(path);
  const std::size_t data = record.size() + 28;
  return Samples16(
      {bytes.begin() + static_cast<std::ptrdiff_t>(std::min(data, bytes.size())), bytes.end()});
}

// TPDF dither of one step and the rounding after it leave white noise of 1/6 + 1/12 of a step
// squared, whatever the tone; the low bits cut or rounded away leave an error that follows it.
TEST(WideTakeReduction, ToSixteenBitsLeavesWhiteNoiseOfTheDithersPowerNotThePattern) {
  test::TempDir dir;
  for (const bool toCodec : {false, true}) {
    SCOPED_TRACE(toCodec ? "into the codec's stream" : "into a PCM 16 file");
    const ReductionError r = Measure(QuietTone(), Reduced(toCodec, dir.File("take.wav")));
    EXPECT_NEAR(r.mean, 0.0, 0.02);
    EXPECT_NEAR(r.power, 0.25, 0.02);
    EXPECT_LT(r.harmonics, 12.0);
    EXPECT_LT(r.neighbours, 0.03);
    RecordProperty(toCodec ? "codec" : "pcm16", "mean " + std::to_string(r.mean) + " power " +
                                                    std::to_string(r.power) + " harmonics " +
                                                    std::to_string(r.harmonics) + " neighbours " +
                                                    std::to_string(r.neighbours));
  }
}

} // namespace
} // namespace corbelle
