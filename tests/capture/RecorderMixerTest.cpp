// The recorder's mixer lines over fake topologies: numbering, the reversed multiplexer, volumes
// and what each failing query leads to.
#include "capture/WaveInRecorder.h"

#include "capture/RecorderFakes.h"
#include "platform/audio/mixer/CardTopology.h"
#include "platform/audio/mixer/FakeCaptureElements.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace corbelle {
namespace {

using platform::FakeMixer;
using platform::Mixer;
using Values = std::vector<std::uint32_t>;

// Lines are numbered 0 to 3 in the order added, with Mono Mix the only one given a single channel.
// topology_ refers into the mixer held by fakes_, so fakes_ has to be declared first.
class RecorderMixerTest : public ::testing::Test {
protected:
  // Four lines on device 1, as a sound card lists them.
  RecorderMixerTest() : topology_(fakes_.mixer->Topology(1)) {
    topology_.AddSource("Microphone", Mixer::kSrcMicrophone);
    topology_.AddSource("Line In", Mixer::kSrcLine);
    topology_.AddSource("CD Audio", Mixer::kSrcCompactDisc);
    topology_.AddSource("Mono Mix", Mixer::kSrcWaveOut, 1);
  }

  Values& Mux() { return topology_.Values(topology_.MuxId()); }
  Values& Volume(std::uint32_t line) { return topology_.Values(topology_.VolumeId(line)); }

  test::RecorderFakes fakes_;
  platform::FakeTopology& topology_;
  WaveInRecorder recorder_{fakes_.Platform()};
};

TEST_F(RecorderMixerTest, LinesAreTheWaveInSourcesWithNamesPaddedToSixtyFour) {
  ASSERT_TRUE(recorder_.SelectDevice(1));
  EXPECT_EQ(recorder_.MixerLineCount(), 4);
  const std::string name = recorder_.MixerLineName(1);
  ASSERT_EQ(name.size(), 64u);
  EXPECT_EQ(name, "Line In" + std::string(57, '\0'));
  // An index past the end gives 64 null characters, not an empty string, as long as the device has
  // its lines.
  EXPECT_EQ(recorder_.MixerLineName(4), std::string(64, '\0'));
  EXPECT_EQ(recorder_.MixerLineType(2), static_cast<std::int32_t>(Mixer::kSrcCompactDisc));
  EXPECT_EQ(recorder_.MixerLineType(4), 0);
}

// The item is the line count less the index less one: index 2 gives 4 - 2 - 1 = 1. Negative
// indexes are not rejected first, so -1 gives item 4 and -2 gives item 5, with the different
// effects checked here.
TEST_F(RecorderMixerTest, SelectingALineSetsItsItemOfTheReversedMultiplexer) {
  ASSERT_TRUE(recorder_.SelectDevice(1));
  struct Case {
    std::int32_t index;
    Values mux;
  };
  const Case cases[] = {
      {0, {0, 0, 0, 1}},
      {2, {0, 1, 0, 0}},
      {3, {1, 0, 0, 0}},
      {-1, {0, 0, 0, 0}}, // item 4 equals the item count: every item cleared
  };
  for (const Case& c : cases) {
    // Everything is set beforehand, so the check also proves that the other items are cleared.
    Mux() = {1, 1, 1, 1};
    EXPECT_TRUE(recorder_.SelectMixerLine(c.index)) << c.index;
    EXPECT_EQ(Mux(), c.mux) << c.index;
  }
  Mux() = {0, 1, 0, 0};
  EXPECT_TRUE(recorder_.SelectMixerLine(-2)) << "item 5 lies past the items: nothing changes";
  EXPECT_EQ(Mux(), (Values{0, 1, 0, 0}));
  EXPECT_EQ(recorder_.SelectedMixerLine(), 2);
  EXPECT_EQ(recorder_.MixerLineType(-1), static_cast<std::int32_t>(Mixer::kSrcCompactDisc));
}

TEST_F(RecorderMixerTest, SelectedLineIsTheHighestItemSetAndTheLastLineWhenNoneIs) {
  ASSERT_TRUE(recorder_.SelectDevice(1));
  struct Case {
    Values mux;
    std::int32_t line;
  };
  const Case cases[] = {{{1, 0, 1, 0}, 1}, {{0, 0, 0, 5}, 0}, {{0, 0, 0, 0}, 3}};
  for (const Case& c : cases) {
    Mux() = c.mux;
    EXPECT_EQ(recorder_.SelectedMixerLine(), c.line);
  }
}

// The louder channel takes the new value and the other is scaled by the same ratio: 40000/20000
// set to 30000 gives 20000 * 30000 / 40000 = 15000. Fractions are dropped, as in the last row,
// where 43690.2 becomes 43690. Two silent channels have no ratio to keep.
TEST_F(RecorderMixerTest, VolumeReadsTheLouderChannelAndSetsItKeepingTheBalance) {
  ASSERT_TRUE(recorder_.SelectDevice(1));
  ASSERT_TRUE(recorder_.SelectMixerLine(1));
  const struct {
    Values before;
    std::int32_t read;
    std::int32_t set;
    Values after;
  } cases[] = {
      {{0, 0}, 0, 40000, {40000, 40000}},             // silent: both get the value
      {{40000, 20000}, 40000, 30000, {30000, 15000}}, // left louder
      {{1000, 60000}, 60000, 30000, {500, 30000}},    // right louder
      {{98302, 65535}, 98302, 65535, {65535, 43690}}, // a boost beyond the full scale
  };
  for (const auto& c : cases) {
    // Asked afresh: a change made elsewhere shows at once.
    Volume(1) = c.before;
    EXPECT_EQ(recorder_.MixerLineVolume(), c.read) << c.before[0] << "/" << c.before[1];
    recorder_.SetMixerLineVolume(c.set);
    EXPECT_EQ(Volume(1), c.after) << c.before[0] << "/" << c.before[1];
  }
  EXPECT_EQ(Volume(0), (Values{0, 0}));
}

TEST_F(RecorderMixerTest, MonoLineReadsAndWritesOnlyTheFirstValue) {
  ASSERT_TRUE(recorder_.SelectDevice(1));
  ASSERT_TRUE(recorder_.SelectMixerLine(3));
  recorder_.SetMixerLineVolume(30000);
  EXPECT_EQ(Volume(3), (Values{30000}));
  EXPECT_EQ(recorder_.MixerLineVolume(), 30000);
  // Opens a mixer handle of its own to ask MixerLines directly, and closes it again. The missing
  // second channel reads as 0 there.
  platform::MixerHandle handle = 0;
  ASSERT_EQ(fakes_.mixer->Open(handle, 1), Mixer::kOk);
  EXPECT_EQ(MixerLines(*fakes_.mixer, handle).GetLineVolume(1, 3), (MixerLines::Volumes{30000, 0}));
  fakes_.mixer->Close(handle);
}

// Each stage makes one kind of query fail and clears it before the next, so failures don't mix.
// When the controls can't be read, selecting fails but the selected line is still worked out from
// item 0 as 4 - 0 - 1 = 3. When the destination can't be read the count is 0 too, so the same sum
// gives -1.
TEST_F(RecorderMixerTest, FailedDestinationOrMultiplexerQueries) {
  ASSERT_TRUE(recorder_.SelectDevice(1));
  Mux() = {0, 0, 1, 0};

  fakes_.mixer->Fail(FakeMixer::Call::GetLineControls, Mixer::kError);
  EXPECT_FALSE(recorder_.SelectMixerLine(0));
  EXPECT_EQ(recorder_.SelectedMixerLine(), 3) << "item 0 when the multiplexer cannot be read";
  EXPECT_EQ(Mux(), (Values{0, 0, 1, 0}));
  fakes_.mixer->ClearFailures();

  fakes_.mixer->Fail(FakeMixer::Call::SetControlDetails, Mixer::kError);
  EXPECT_TRUE(recorder_.SelectMixerLine(0)) << "the multiplexer's own calls are not looked at";
  fakes_.mixer->ClearFailures();

  fakes_.mixer->Fail(FakeMixer::Call::GetLineInfo, Mixer::kError, Mixer::kLineOfDestination);
  EXPECT_FALSE(recorder_.SelectMixerLine(0));
  EXPECT_EQ(recorder_.MixerLineCount(), 0);
  EXPECT_EQ(recorder_.MixerLineName(0), "");
  EXPECT_EQ(recorder_.MixerLineVolume(), 0);
  EXPECT_EQ(recorder_.SelectedMixerLine(), -1);
}

TEST_F(RecorderMixerTest, WithoutADeviceTheSelectionAsksDeviceZerosMixer) {
  EXPECT_EQ(recorder_.MixerLineCount(), 0);
  EXPECT_EQ(recorder_.MixerLineName(0), "");
  EXPECT_FALSE(recorder_.SelectMixerLine(0));
  // Device 0 gets a line only now, and no device has been selected, so the recorder's line count
  // stays 0 even though that mixer has one.
  fakes_.mixer->Topology(0).AddSource("Only", Mixer::kSrcLine);
  fakes_.mixer->Topology(0).Values(1) = {1};
  EXPECT_EQ(recorder_.SelectedMixerLine(), -1) << "a count of 0 less item 0, less one";
  EXPECT_EQ(fakes_.mixer->OpenCount(), 0u);
}

TEST_F(RecorderMixerTest, TopologiesWithoutTheUsualParts) {
  auto& first = fakes_.mixer->Topology(0);
  first.AddSource("A", Mixer::kSrcLine);
  // B is added without a volume control, so setting its volume must do nothing, reading it gives
  // 0, and A's volume stays as it was.
  first.AddSource("B", Mixer::kSrcMicrophone, 2, false);
  first.PutWaveInFirst();
  ASSERT_TRUE(recorder_.SelectDevice(0));
  EXPECT_TRUE(recorder_.SelectMixerLine(1)) << "a wave-in destination at index 0 still selects";
  EXPECT_EQ(first.Values(first.MuxId()), (Values{1, 0}));
  EXPECT_EQ(recorder_.SelectedMixerLine(), 1);
  recorder_.SetMixerLineVolume(500) /* a line without a volume control */;
  EXPECT_EQ(recorder_.MixerLineVolume(), 0);
  EXPECT_EQ(first.Values(first.VolumeId(0)), (Values{0, 0}));

  // With no wave-in destination the device can still be selected, but each query gives its empty
  // value, setting a volume has no effect and choosing a line fails.
  topology_.RemoveWaveIn();
  ASSERT_TRUE(recorder_.SelectDevice(1));
  EXPECT_EQ(recorder_.MixerLineCount(), 0);
  EXPECT_EQ(recorder_.MixerLineName(0), "");
  EXPECT_EQ(recorder_.MixerLineType(0), 0);
  EXPECT_EQ(recorder_.MixerLineVolume(), 0);
  recorder_.SetMixerLineVolume(1);
  EXPECT_FALSE(recorder_.SelectMixerLine(0));
}

// A card without a capture source switch records through all its capture volume elements; the
// line chosen is the one whose element the volume reads and sets.
TEST_F(RecorderMixerTest, OnACardWithoutASourceSwitchEachLineHasItsOwnElement) {
  auto elements = std::make_unique<platform::FakeCaptureElements>();
  const std::size_t mic = elements->AddVolume("Mic");
  const std::size_t line = elements->AddVolume("Line");
  // Taken before elements is moved into the topology, because the unique pointer is empty
  // afterwards; this is how the test keeps sight of the card's state.
  const auto card = elements->Shared();
  // Device 1 now answers from this card instead of the fixture's four lines, so the test looks at
  // card and not at Mux() or Volume().
  fakes_.mixer->Install(1,
                        std::make_shared<platform::CardTopology>(std::move(elements), "Fake card"));
  ASSERT_TRUE(recorder_.SelectDevice(1));
  ASSERT_EQ(recorder_.MixerLineCount(), 2);
  EXPECT_EQ(recorder_.SelectedMixerLine(), 0) << "the first line, with no Capture element";

  card->volumes[mic] = {1000, 1000};
  card->volumes[line] = {50000, 50000};
  // The two volumes differ, so the value read shows which element the chosen line led to.
  for (const std::int32_t chosen : {0, 1}) {
    ASSERT_TRUE(recorder_.SelectMixerLine(chosen));
    EXPECT_EQ(recorder_.SelectedMixerLine(), chosen);
    EXPECT_EQ(recorder_.MixerLineVolume(), chosen == 0 ? 1000 : 50000);
  }
  ASSERT_TRUE(recorder_.SelectMixerLine(0));
  recorder_.SetMixerLineVolume(20000);
  EXPECT_EQ(card->volumes[mic], (Values{20000, 20000}));
  EXPECT_EQ(card->volumes[line], (Values{50000, 50000}));
}

// Three elements with separate roles: the switch supplies the three lines, Mic has a volume of its
// own with one channel, and Capture serves a line whose name has none.
TEST_F(RecorderMixerTest, OnACardWithASourceSwitchTheSwitchChoosesAndItemsFindTheirVolumes) {
  auto elements = std::make_unique<platform::FakeCaptureElements>();
  const std::size_t capture = elements->AddVolume("Capture");
  const std::size_t mic = elements->AddVolume("Mic", 1);
  const std::size_t source = elements->AddSwitch("Capture Source", {"Mic", "Line", "CD"});
  const auto card = elements->Shared();
  fakes_.mixer->Install(1,
                        std::make_shared<platform::CardTopology>(std::move(elements), "Fake card"));
  ASSERT_TRUE(recorder_.SelectDevice(1));
  ASSERT_EQ(recorder_.MixerLineCount(), 3);
  ASSERT_TRUE(recorder_.SelectMixerLine(2));
  EXPECT_EQ(card->items[source], 2u);
  recorder_.SetMixerLineVolume(30000);
  EXPECT_EQ(card->volumes[capture], (Values{30000, 30000})) << "CD has no element of its own";
  ASSERT_TRUE(recorder_.SelectMixerLine(0));
  EXPECT_EQ(recorder_.SelectedMixerLine(), 0);
  recorder_.SetMixerLineVolume(1234);
  // Mic is matched to its own element, so Capture is not what gets set, and its one channel takes
  // a single value.
  EXPECT_EQ(card->volumes[mic], (Values{1234}));
}

} // namespace
} // namespace corbelle
