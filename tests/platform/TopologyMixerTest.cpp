// How every mixer backend finds and names lines: the record's name and the searches by type.
#include "platform/audio/mixer/FakeMixer.h"
#include "platform/audio/mixer/SourceComponentType.h"

#include <gtest/gtest.h>

namespace corbelle::platform {
namespace {

TEST(TopologyMixerTest, NamesAreCutToSixtyThreeBytesBetweenCharactersAndNulPadded) {
  struct Case {
    std::string name;
    std::string shown;
  };
  // With 62 bytes taken, one is left of the 63. The two-byte character would need bytes 63 and 64,
  // so it is dropped whole, while a plain "b" still fits and the character after it goes.
  const std::string a62(62, 'a');
  const Case cases[] = {
      {"Mic", "Mic"},
      {std::string(70, 'x'), std::string(63, 'x')},
      {a62 + "\xC3\xA9", a62}, // the two bytes of one character do not fit after 62
      {a62 + "b\xC3\xA9", a62 + "b"},
  };
  for (const Case& c : cases) {
    const auto padded = TopologyMixer::PaddedName(c.name);
    EXPECT_EQ(std::string(padded.data()), c.shown) << c.name;
    // Even a name cut at 63 bytes must leave the last byte zero, since readers take the array as a
    // C string.
    EXPECT_EQ(padded.back(), '\0');
  }
}

TEST(TopologyMixerTest, ComponentTypeSearchFindsDestinationsBeforeSources) {
  FakeMixer mixer(1);
  mixer.Topology(0).AddSource("Line In", Mixer::kSrcLine);
  mixer.Topology(0).AddSource("Second Line", Mixer::kSrcLine);
  MixerHandle handle = 0;
  ASSERT_EQ(mixer.Open(handle, 0), Mixer::kOk);

  MixerLine line;
  line.componentType = Mixer::kDstWaveIn;
  ASSERT_EQ(mixer.GetLineInfo(handle, line, Mixer::kLineOfComponentType), Mixer::kOk);
  EXPECT_EQ(line.destination, 1u);
  // The connections of the destination are the two sources added above.
  EXPECT_EQ(line.connections, 2u);
  // Clearing the record makes sure that what is checked next comes from this search and not from
  // the one before.
  line = {};
  line.componentType = Mixer::kSrcLine;
  ASSERT_EQ(mixer.GetLineInfo(handle, line, Mixer::kLineOfComponentType), Mixer::kOk);
  EXPECT_EQ(line.source, 0u) << "the first source of the type";
  EXPECT_STREQ(line.name.data(), "Line In");

  // The record is not cleared this time: the name found before has to survive the failed search.
  line.componentType = Mixer::kSrcCompactDisc;
  EXPECT_EQ(mixer.GetLineInfo(handle, line, Mixer::kLineOfComponentType), Mixer::kInvalidLine);
  EXPECT_STREQ(line.name.data(), "Line In") << "a failed call leaves the record alone";
  EXPECT_EQ(mixer.GetLineInfo(handle, line, 7), Mixer::kInvalidFlag);

  std::array<MixerControl, 1> control{};
  // The line id is still that of "Line In", because the failed calls above did not touch the
  // record.
  MixerLineControls query{line.lineId, Mixer::kControlMux, 1, control};
  EXPECT_EQ(mixer.GetLineControls(handle, query, Mixer::kOneControlByType), Mixer::kInvalidControl)
      << "a source has a volume, no multiplexer";
}

// Words are found inside longer names, and some outweigh others: "Monitor of Line Out" is wave
// output although it contains "Line", and "Headphone" alone is undefined until "Mic" follows it.
TEST(TopologyMixerTest, SourceNamesGiveTheirComponentTypes) {
  const std::pair<const char*, std::uint32_t> cases[] = {
      {"Mic", Mixer::kSrcMicrophone},      {"Front Mic Boost", Mixer::kSrcMicrophone},
      {"Line", Mixer::kSrcLine},           {"CD", Mixer::kSrcCompactDisc},
      {"Aux", Mixer::kSrcAuxiliary},       {"IEC958 In", Mixer::kSrcDigital},
      {"Stereo Mix", Mixer::kSrcWaveOut},  {"Monitor of Line Out", Mixer::kSrcWaveOut},
      {"Capture", Mixer::kSrcUndefined},   {"Sine source at 440 Hz", Mixer::kSrcUndefined},
      {"Headphone", Mixer::kSrcUndefined}, {"Headphone Mic", Mixer::kSrcMicrophone},
  };
  for (const auto& [name, type] : cases)
    EXPECT_EQ(SourceComponentType(name), type) << name;
}

} // namespace
} // namespace corbelle::platform
