#include "capture/BlockConverter.h"
#include "capture/WaveInRecorder.h"

#include "capture/RecorderFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace corbelle {
namespace {

using platform::WaveIn;

// The little-endian bytes of each value, at width bytes a sample.
std::vector<std::byte> Bytes(const std::vector<std::int64_t>& values, std::size_t width) {
  std::vector<std::byte> bytes;
  for (const std::int64_t v : values)
    for (std::size_t b = 0; b < width; ++b)
      bytes.push_back(static_cast<std::byte>((static_cast<std::uint64_t>(v) >> (8 * b)) & 0xff));
  return bytes;
}

std::vector<std::byte> FloatBytes(const std::vector<float>& values) {
  std::vector<std::byte> bytes(values.size() * sizeof(float));
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

// Each depth's full scale is 2^(N-1): its extremes, a small value and a 24-in-32 sample whose
// top byte the device left zero all come out as the contract's float.
TEST(BlockConverter, EachDepthBecomesFloatAtItsOwnFullScale) {
  struct Case {
    SampleFormat format;
    std::vector<std::byte> bytes;
    std::vector<float> expected;
  };
  const std::vector<Case> cases = {
      {SampleFormat::S16, Bytes({-32768, 32767, 1}, 2), {-1.0f, 32767.0f / 32768, 1.0f / 32768}},
      {SampleFormat::S24In3,
       Bytes({-8388608, 8388607, -1}, 3),
       {-1.0f, 8388607.0f / 8388608, -1.0f / 8388608}},
      // 0x00800000 and 0x00ffffff: the sign is in the 24th bit, whatever the top byte says.
      {SampleFormat::S24In4,
       Bytes({0x00800000, 0x00ffffff, 0x007fffff}, 4),
       {-1.0f, -1.0f / 8388608, 8388607.0f / 8388608}},
      {SampleFormat::S32,
       Bytes({-2147483648LL, 2147483647LL, 256}, 4),
       {-1.0f, 1.0f, 256.0f / 2147483648.0f}},
      {SampleFormat::F32, FloatBytes({1.5f, -2.25f, 0.125f}), {1.5f, -2.25f, 0.125f}},
  };
  for (const Case& c : cases) {
    const BlockConverter converter(c.format, 1, {0});
    std::vector<float> out(3, 9.0f);
    EXPECT_EQ(converter.ToFloat(c.bytes, out), 3u) << InfoOf(c.format).name;
    EXPECT_EQ(out, c.expected) << InfoOf(c.format).name;
  }
}

TEST(BlockConverter, KeepsThePickedChannelsInThePicksOrderAndWholeFramesOnly) {
  const BlockConverter converter(SampleFormat::S16, 4, {3, 0});
  // Two frames and a part of a third.
  const auto bytes = Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9}, 2);
  std::vector<std::int16_t> out(6, 0);
  ASSERT_EQ(converter.ToInt16(bytes, out), 4u);
  EXPECT_EQ(out, (std::vector<std::int16_t>{4, 1, 8, 5, 0, 0}));
  EXPECT_FALSE(converter.PassesThrough());
  EXPECT_TRUE(BlockConverter(SampleFormat::S16, 2, {0, 1}).PassesThrough());
  EXPECT_FALSE(BlockConverter(SampleFormat::S16, 2, {1, 0}).PassesThrough());
}

// A recorder on a device of four channels, its float and 16-bit blocks kept.
class PickedChannels : public ::testing::Test {
protected:
  PickedChannels() {
    fakes_.waveIn->SetChannels(4);
    fakes_.waveIn->RefreshDevices();
    recorder_.OnGotData([this](std::span<std::int16_t> samples, std::int32_t& length) {
      ints_.assign(samples.begin(), samples.end());
      length_ = length;
    });
    recorder_.OnGotFloatData([this](std::span<float> samples, std::int32_t& length) {
      floats_.assign(samples.begin(), samples.end());
      length_ = length;
    });
  }

  test::RecorderFakes fakes_;
  WaveInRecorder recorder_{fakes_.Platform()};
  std::vector<std::int16_t> ints_;
  std::vector<float> floats_;
  std::int32_t length_ = 0;
};

TEST_F(PickedChannels, APickOpensTheDeviceAtItsOwnCountAndHandsThePickedChannels) {
  recorder_.SetBufferSize(16); // four frames of a 16-bit stereo take
  ASSERT_TRUE(recorder_.StartRecord(TakeFormat{48000, 2, SampleFormat::S24In4}, {3, 4}));
  const WaveFormat& opened = fakes_.waveIn->OpenedFormat();
  EXPECT_EQ(opened.channels, 4);
  EXPECT_EQ(opened.bitsPerSample, 24);
  EXPECT_EQ(opened.blockAlign, 16);
  std::vector<std::int64_t> frames;
  for (std::int64_t f = 0; f < 4; ++f)
    for (std::int64_t c = 1; c <= 4; ++c)
      frames.push_back((f * 10 + c) * 256);
  ASSERT_EQ(fakes_.waveIn->Fill(1, Bytes(frames, 4)), 1);
  fakes_.windows->Pump();
  std::vector<float> expected;
  for (std::int64_t f = 0; f < 4; ++f)
    for (std::int64_t c = 3; c <= 4; ++c)
      expected.push_back(static_cast<float>((f * 10 + c) * 256) / 8388608.0f);
  EXPECT_EQ(floats_, expected);
  EXPECT_EQ(length_, 32);
  EXPECT_TRUE(ints_.empty());
}

// A stereo take of a device with more channels records its first two as they are; a mono
// one the device's own mix, opened at one channel as ever.
TEST_F(PickedChannels, WithoutAPickTheFirstChannelsOrTheMonoMixAreRecorded) {
  recorder_.SetBufferSize(8);
  ASSERT_TRUE(recorder_.StartRecord(TakeFormat{44100, 2, SampleFormat::S16}));
  EXPECT_EQ(fakes_.waveIn->OpenedFormat().channels, 4);
  fakes_.waveIn->Fill(1, std::vector<std::int16_t>{1, 2, 3, 4, 5, 6, 7, 8});
  fakes_.windows->Pump();
  EXPECT_EQ(ints_, (std::vector<std::int16_t>{1, 2, 5, 6}));
  EXPECT_EQ(length_, 8);
  recorder_.StopRecord();
  ASSERT_TRUE(recorder_.StartRecord(TakeFormat{44100, 1, SampleFormat::S16}));
  EXPECT_EQ(fakes_.waveIn->OpenedFormat().channels, 1);
}

TEST_F(PickedChannels, APickPastTheDevicesChannelsIsRefusedNamingTheDeviceAndItsCount) {
  struct Case {
    std::int16_t channels;
    std::vector<std::int16_t> pick;
    std::string failure;
  };
  const std::vector<Case> cases = {
      {2, {4, 5}, "Line In has 4 channels; channel 5 cannot be recorded"},
      {1, {0}, "Line In has 4 channels; channel 0 cannot be recorded"},
      {2, {3}, "Line In: 1 channels are picked for a take of 2"},
  };
  for (const Case& c : cases) {
    fakes_.waveIn->ClearLog();
    EXPECT_FALSE(recorder_.StartRecord(TakeFormat{44100, c.channels, SampleFormat::F32}, c.pick));
    EXPECT_EQ(recorder_.StartFailure(), c.failure);
    EXPECT_FALSE(fakes_.waveIn->IsOpen());
    EXPECT_EQ(std::count(fakes_.waveIn->Log().begin(), fakes_.waveIn->Log().end(), "Open -1"), 0);
  }
  // The next start that can be had says nothing of the last refusal.
  ASSERT_TRUE(recorder_.StartRecord(TakeFormat{44100, 2, SampleFormat::F32}, {4, 1}));
  EXPECT_EQ(recorder_.StartFailure(), "");
}

TEST_F(PickedChannels, TheSelectedDeviceNamesItsChannels) {
  EXPECT_TRUE(recorder_.ChannelNames().empty()) << "no device is selected";
  ASSERT_TRUE(recorder_.SelectDevice(1));
  EXPECT_EQ(recorder_.ChannelNames(),
            (std::vector<std::string>{"Channel 1", "Channel 2", "Channel 3", "Channel 4"}));
}

} // namespace
} // namespace corbelle
