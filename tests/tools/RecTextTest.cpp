// corbelle-rec's texts: the times a user writes, its command line, and the status line.
#include "corbelle-rec/RecOptions.h"
#include "corbelle-rec/StatusLine.h"
#include "corbelle-rec/TimeText.h"
#include "dsp/clsDSP.h"
#include "engine/TakeLimits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace corbelle::rec {
namespace {

// The expected values are compared with the optional itself, so a refused text fails the same
// check as a wrong number. Units add up from the largest down: "1h30m15s" is 3600 + 1800 + 15 =
// 5415, and a text without a unit counts as seconds.
TEST(TimeText, ReadsSecondsAndUnitsInTheirOrder) {
  const std::pair<const char*, double> good[] = {
      {"90", 90},   {"1.5", 1.5},    {".5", 0.5},        {"1.5s", 1.5},     {"10m", 600},
      {"2h", 7200}, {"1h30m", 5400}, {"1h30m15s", 5415}, {"2m0.5s", 120.5}, {"0.001", 0.001}};
  // The comparison is exact, with no tolerance: "0.001" must come out as the same double as the
  // literal, so a parser that sums rounded parts could fail here.
  for (const auto& [text, seconds] : good)
    EXPECT_EQ(ParseSeconds(text), seconds) << text;
  // Signs, a number without its unit after a unit, units out of order or twice, no number, no
  // time at all, words, infinities.
  for (const char* text : {"", "-1", "+5", "0", "0s", "0m0s", "1h30", "30m1h", "1m1m", "s", "1.5x",
                           "1 s", "inf", "nan", "1e3", "1h-5m", "300000h"})
    EXPECT_EQ(ParseSeconds(text), std::nullopt) << "'" << text << "'";
}

TEST(TimeText, ReadsSizesAndTimesOfDay) {
  // Units are powers of 1024 and their case does not matter: "2kib" is 2 * 1024 = 2048, and "1.5G"
  // is 1.5 * 2^30, written as 3 << 29 to stay in whole numbers. A fraction of a byte is dropped,
  // so "1.5b" gives 1.
  const std::pair<const char*, std::uint64_t> sizes[] = {
      {"100000", 100000},   {"650MB", 650ull << 20},
      {"1.5G", 3ull << 29}, {"2kib", 2048},
      {"10B", 10},          {"1.5b", 1}};
  for (const auto& [text, bytes] : sizes)
    EXPECT_EQ(ParseBytes(text), bytes) << text;
  // Zero is no size, and "0.5" is refused with it because less than one whole byte remains. "10TB"
  // shows that the units end at G, and "10 MB" that no space may stand before the unit.
  for (const char* text : {"", "0", "0.5", "MB", "-1MB", "10TB", "10 MB", "10MBs", "1e3"})
    EXPECT_EQ(ParseBytes(text), std::nullopt) << "'" << text << "'";
  // The result is seconds since midnight: "07:05:09" is 7 * 3600 + 5 * 60 + 9 = 25509. The seconds
  // field may be left out and then counts as 0.
  const std::pair<const char*, int> times[] = {
      {"21:00", 75600}, {"00:00", 0}, {"23:59:59", 86399}, {"07:05:09", 25509}};
  for (const auto& [text, seconds] : times)
    EXPECT_EQ(ParseTimeOfDay(text), seconds) << text;
  // Each field needs two digits, so "7:00" fails, and "24:00" is not taken as midnight: 86399
  // stays the largest result.
  for (const char* text :
       {"", "24:00", "7:00", "12:60", "12:00:60", "12", "12:00:", "-1:00", "12:00:00:00", "12.00"})
    EXPECT_EQ(ParseTimeOfDay(text), std::nullopt) << "'" << text << "'";
}

// Takes a vector so that a test can write its arguments as a braced list. The list holds what
// follows the program name, and error receives the reason when the result is empty.
std::optional<RecOptions> Parse(std::vector<const char*> args, std::string& error) {
  return RecOptions::Parse(args, error);
}

TEST(RecOptionsTest, ReadsATakesSettings) {
  std::string error;
  // Both ways of giving a value are mixed on purpose, "--device USB" and "--line=Mic", and OUTPUT
  // comes before the options.
  const auto options = Parse({"take.wav", "--device", "USB", "--line=Mic", "--volume", "62.5",
                              "--rate", "22050", "--mono", "--duration", "1m30s", "--quiet"},
                             error);
  // An assertion, not an expectation: the lines below dereference options, which must not happen
  // when it is empty.
  ASSERT_TRUE(options) << error;
  const RecSettings& s = options->settings;
  EXPECT_EQ(options->command, RecOptions::Command::Record);
  EXPECT_EQ(s.output, "take.wav");
  EXPECT_EQ(s.device, "USB");
  EXPECT_EQ(s.line, "Mic");
  EXPECT_EQ(s.volumePercent, 62.5);
  EXPECT_EQ(s.rate, 22050);
  EXPECT_EQ(s.channels, 1);
  EXPECT_EQ(s.seconds, 90.0);
  EXPECT_TRUE(s.quiet);

  // The window's defaults: the default device, 44100 Hz stereo, until stopped.
  const auto plain = Parse({"--", "-take.wav"}, error);
  ASSERT_TRUE(plain) << error;
  // "--" ends the options, so a name that begins with a dash is still read as OUTPUT.
  EXPECT_EQ(plain->settings.output, "-take.wav");
  EXPECT_EQ(plain->settings.device, "");
  EXPECT_EQ(plain->settings.rate, 44100);
  EXPECT_EQ(plain->settings.channels, 2);
  EXPECT_EQ(plain->settings.seconds, std::nullopt);

  // The take is recorded in the file's rate and channels; the shared effect options reach the
  // chain.
  const auto gsm = Parse({"t.wav", "--format", "gsm", "--echo", "100:0.5"}, error);
  ASSERT_TRUE(gsm) << error;
  EXPECT_EQ(gsm->output.codec, platform::OutputCodec::Gsm);
  // No --rate or --mono was given: choosing gsm alone replaces the defaults of 44100 and 2 with
  // the one rate and channel count the format has.
  EXPECT_EQ(gsm->settings.rate, 8000);
  EXPECT_EQ(gsm->settings.channels, 1);
  clsDSP chain;
  chain.Setsamplerate(8000);
  chain.SetChannels(1);
  // The effects are held as a callable that sets up a chain, so they can be checked by what they
  // do to a real one. The chain gets the rate and channels of this take first.
  gsm->settings.effects(chain);
  // Equality rather than a bit test: it also fails if an effect that was not asked for is switched
  // on.
  EXPECT_EQ(chain.EffectsUsed(), clsDSP::EffectEcho);
  EXPECT_EQ(chain.EchoLength(), 100);

  for (const char* command : {"--list-devices", "--help", "--version"})
    EXPECT_TRUE(Parse({command}, error)) << command << ": needs no OUTPUT";
}

// -v is --version, as for corbelle; --help fits an 80-column terminal and gives each option one
// or two lines, the manual page the rest.
TEST(RecOptionsTest, TheVersionAndAHelpThatFitsEightyColumns) {
  std::string error;
  for (const char* version : {"-v", "--version"}) {
    const auto options = Parse({version}, error);
    ASSERT_TRUE(options) << version << ": " << error;
    EXPECT_EQ(options->command, RecOptions::Command::Version) << version;
  }
  // The text is cut into lines by hand. If the last line has no newline, find returns npos, substr
  // stops at the end of the text and the loop ends; a closing newline adds no empty line.
  const std::string help = RecOptions::HelpText();
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < help.size();) {
    const auto end = help.find('\n', at);
    lines.push_back(help.substr(at, end - at));
    at = end == std::string::npos ? help.size() : end + 1;
  }
  // 79 and not 80 leaves the last column of the terminal free.
  for (const std::string& line : lines)
    EXPECT_LE(line.size(), 79u) << line;
  const auto options = std::find(lines.begin(), lines.end(), "Options:");
  ASSERT_NE(options, lines.end());
  std::string option;
  int count = 0;
  int optionCount = 0;
  // The list runs from the line after the heading to the first blank line, so the prose around it
  // is not counted.
  for (auto it = options + 1; it != lines.end() && !it->empty(); ++it) {
    // rfind with position 0 tests for a prefix. A line that starts this way opens a new option and
    // restarts the count; any other line continues the option before it and counts against its
    // limit.
    if (it->rfind("  -", 0) == 0) {
      option = *it;
      count = 0;
      ++optionCount;
    }
    // Two lines an option, but the phase shifter's, which writes the ranges of its six values,
    // and the format's, which names every format.
    const int most = option.find("--phase-shift") != std::string::npos ? 5
                     : option.find("--format") != std::string::npos    ? 3
                                                                       : 2;
    EXPECT_LE(++count, most) << option;
  }
  // Without this floor, a change of the indent or a blank line under the heading would leave the
  // loop with nothing to check, and the test would still pass.
  EXPECT_GE(optionCount, 20) << "the options were not all read";
}

TEST(RecOptionsTest, ReadsATakeThatRunsOnItsOwn) {
  std::string error;
  auto options = Parse({"take.wav", "--start-at", "21:00", "--stop-at", "21:30:15", "--max-size",
                        "650MB", "--sound-activated", "-30:1", "--pre-roll", "0.5", "--split-every",
                        "10m", "--split-on-pause"},
                       error);
  ASSERT_TRUE(options) << error;
  const RecSettings& s = options->settings;
  EXPECT_EQ(s.plan.startAt, 75600);
  // 21 * 3600 + 30 * 60 + 15 = 77415, in seconds since midnight like startAt.
  EXPECT_EQ(s.plan.stopAt, 77415);
  EXPECT_EQ(s.plan.take.maxBytes, 650ull << 20);
  // "-30:1" is split at the colon: the threshold in dB, then the hold, which takes the same time
  // texts as other options ("1h" below).
  EXPECT_EQ(s.plan.take.thresholdDb, -30.0);
  EXPECT_EQ(s.plan.take.holdSeconds, 1.0);
  EXPECT_EQ(s.plan.take.preRollSeconds, 0.5);
  // --split-every fills one of two fields: "10m" is a time and sets splitSeconds, while "100MB"
  // below sets splitBytes.
  EXPECT_EQ(s.plan.take.splitSeconds, 600.0);
  EXPECT_TRUE(s.plan.take.splitOnPause);
  // A size ends in B; the hold is 2 s unless given.
  options = Parse({"take.wav", "--split-every", "100MB", "--sound-activated", "-45.5"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->settings.plan.take.splitBytes, 100ull << 20);
  // The field for the other kind of split stays 0, so a take is not split by time and size at
  // once.
  EXPECT_EQ(options->settings.plan.take.splitSeconds, 0.0);
  EXPECT_EQ(options->settings.plan.take.holdSeconds, 2.0);
  EXPECT_EQ(options->settings.plan.take.thresholdDb, -45.5);
  // The longest pre-roll and hold the Recording options dialog takes.
  options = Parse({"take.wav", "--sound-activated", "-120:1h", "--pre-roll", "1m"}, error);
  ASSERT_TRUE(options) << error;
  // Both limits are themselves allowed: "1h" is 3600 s and "1m" is 60 s. The refusals further down
  // start just above them, at 3600.5 s and 60.001 s.
  EXPECT_EQ(options->settings.plan.take.holdSeconds, TakeLimits::kMaxHoldSeconds);
  EXPECT_EQ(options->settings.plan.take.preRollSeconds, TakeLimits::kMaxPreRollSeconds);
}

// --pick alone gives the take its channels, in the order picked.
TEST(RecOptionsTest, ReadsTheChannelsAndThoseOfTheDevicePicked) {
  // A pick numbers the device's channels, not the take's: 12 is accepted although a take of 9
  // channels is refused. "4,3" must keep its order, since it says which device channel goes to
  // which channel of the take. --stereo with --channels 2 passes because the two agree.
  const struct {
    std::vector<const char*> args;
    std::int16_t channels;
    std::vector<std::int16_t> pick;
  } cases[] = {
      {{"a.wav", "--channels", "6"}, 6, {}},
      {{"a.wav", "--pick", "4,3"}, 2, {4, 3}},
      {{"a.wav", "--channels", "1", "--pick", "12"}, 1, {12}},
      {{"a.wav", "--stereo", "--channels", "2"}, 2, {}},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto options = Parse(c.args, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->settings.channels, c.channels);
    EXPECT_EQ(options->settings.pick, c.pick);
  }
}

TEST(RecOptionsTest, RefusesWhatCannotBeRecordedNamingTheOption) {
  // Each row pairs a command line with a part of the message it must give, enough to show that the
  // right option is blamed without fixing the whole wording. Several rows sit just past a limit:
  // 96001 Hz, 101 percent, 60.001 s, 9 channels. "--device=" is refused although an empty device
  // is the default inside the settings, and --gain depends on its place, as it belongs to the
  // --also before it.
  const std::pair<std::vector<const char*>, const char*> bad[] = {
      {{}, "OUTPUT is missing"},
      {{"a.wav", "b.wav"}, "one OUTPUT"},
      {{"a.wav", "--rate", "0"}, "--rate"},
      {{"a.wav", "--rate", "96001"}, "--rate"},
      {{"a.wav", "--rate", "44100.5"}, "--rate"},
      {{"a.wav", "--duration", "-1"}, "--duration"},
      {{"a.wav", "--duration"}, "--duration needs a value"},
      {{"a.wav", "--format", "gsm", "--stereo"}, "no conversion from 16-bit PCM into gsm"},
      {{"a.wav", "--mono", "--stereo"}, "--stereo cannot be given with --mono"},
      {{"a.wav", "--volume", "101"}, "--volume"},
      {{"a.wav", "--volume", "nan"}, "--volume"},
      {{"a.wav", "--device="}, "--device"},
      {{"a.wav", "--loud"}, "unknown option '--loud'"},
      {{"a.wav", "--start-at", "25:00"}, "--start-at"},
      {{"a.wav", "--max-size", "lots"}, "--max-size"},
      {{"a.wav", "--sound-activated", "6"}, "--sound-activated"},
      {{"a.wav", "--sound-activated", "-30:x"}, "--sound-activated"},
      {{"a.wav", "--split-every", "10XB"}, "--split-every"},
      {{"a.wav", "--split-every", "0"}, "--split-every"},
      {{"a.wav", "--pre-roll", "1"}, "--pre-roll goes with --sound-activated"},
      // The pre-roll is held in memory for the whole take: the dialog's limits hold here.
      {{"a.wav", "--sound-activated", "-30", "--pre-roll", "1000000000"}, "up to 60 s"},
      {{"a.wav", "--sound-activated", "-30", "--pre-roll", "10h"}, "up to 60 s"},
      {{"a.wav", "--sound-activated", "-30", "--pre-roll", "60.001"}, "up to 60 s"},
      {{"a.wav", "--sound-activated", "-30:1h0m0.5s"}, "up to 3600 s"},
      {{"a.wav", "--split-on-pause"}, "--split-on-pause goes with --sound-activated"},
      {{"a.wav", "--channels", "9"}, "--channels"},
      {{"a.wav", "--channels", "0"}, "--channels"},
      {{"a.wav", "--mono", "--channels", "2"}, "another count than --mono"},
      {{"a.wav", "--pick", "3,3"}, "each once"},
      {{"a.wav", "--pick", "0"}, "--pick"},
      {{"a.wav", "--pick", "3,"}, "--pick"},
      {{"a.wav", "--channels", "4", "--pick", "3,4"}, "--pick names 2 channels for a take of 4"},
      {{"a.wav", "--pick", "1,2,3,4,5,6,7,8,9"}, "more channels than a take has"},
      {{"a.wav", "--gain", "-6"}, "goes after the --also"},
      {{"a.wav", "--also", "Mic", "--gain", "12.5"}, "--gain"},
      {{"a.wav", "--also", "Mic", "--gain", "-61"}, "--gain"},
      {{"a.wav", "--also="}, "--also"},
  };
  for (const auto& [args, expected] : bad) {
    // A new string for each row, so that a message left by the row before cannot satisfy the
    // search.
    std::string error;
    EXPECT_FALSE(Parse(args, error));
    EXPECT_NE(error.find(expected), std::string::npos) << error;
  }
}

TEST(StatusLineTest, ShowsTimeSizeLevelsAndLossesWithinTheTerminal) {
  // One reading is changed step by step through the test, so each expected line also carries the
  // values set earlier, such as the 441 lost frames.
  StatusLine::Reading r;
  r.frames = 110250; // 2.5 s
  r.rate = 44100;
  // 441046 / 1024 is 430.7, shown rounded as 431 KB.
  r.fileBytes = 441046;
  // Peaks are on a scale of 32768: 16384 is half and fills 10 of the 20 cells, 32768 fills them
  // all.
  r.peaks = {16384, 32768};
  r.lostFrames = 441;
  EXPECT_EQ(StatusLine::Live(r, 200), "0:02.5  431 KB  L [##########          ] R "
                                      "[####################]  lost 441");
  // At 20 columns the bars go first, then the text is cut to 19 characters, one less than the
  // width, even in the middle of "lost".
  EXPECT_EQ(StatusLine::Live(r, 20), "0:02.5  431 KB  los");
  // This is one frame short of 3601 s, so rounding to tenths would show 60:01.0. The minutes also
  // run on past 59 instead of turning into hours.
  r.frames = 44099 + 3600 * 44100; // cut, not rounded: never ahead of the frames
  // A single peak gives one bar, marked M instead of L and R.
  r.peaks = {0};
  EXPECT_EQ(StatusLine::Live(r, 200), "60:00.9  431 KB  M [                    ]  lost 441");
  EXPECT_EQ(StatusLine::Summary("take.wav", r),
            "take.wav: 60:00.9, 158804099 frames at 44100 Hz, 431 KB, 441 frames lost");
  // The same number reads "part 3" in the live line, the file being written, and "3 files" in the
  // summary, the count at the end. Until it is set, neither line mentions it.
  r.part = 3;
  r.ended = "stopped at 650 MB";
  EXPECT_EQ(StatusLine::Summary("take.wav", r),
            "take.wav: 60:00.9, 158804099 frames at 44100 Hz, "
            "431 KB, 441 frames lost, 3 files; stopped at 650 MB");
  // A take of two inputs: a bar an input, numbered, and the joiner's statement before the end.
  r.peaks = {16384, 0};
  // Without this flag two peaks would be drawn as L and R, as above; with it they stand for inputs
  // and are numbered 1 and 2.
  r.barPerInput = true;
  r.statement = "inputs aligned within 1 ms; drift corrected 12 ppm";
  // The joiner's statement is not in the live line; the summary below is where it appears.
  EXPECT_EQ(StatusLine::Live(r, 200), "60:00.9  431 KB  part 3  1 [##########          ] 2 "
                                      "[                    ]  lost 441");
  EXPECT_EQ(StatusLine::Summary("take.wav", r),
            "take.wav: 60:00.9, 158804099 frames at 44100 Hz, 431 KB, 441 frames lost, 3 files, "
            "inputs aligned within 1 ms; drift corrected 12 ppm; stopped at 650 MB");
}

// An 80-column terminal holds the whole line, its state first: the bars give up room for it, and
// go where even the narrowest would not fit.
TEST(StatusLineTest, TheStateComesFirstAndTheLineFitsEightyColumns) {
  // The bars share what the text leaves of 79 characters. In the first row the text, brackets and
  // gaps take 49, so each bar gets 15 cells and the line is exactly 79 long. In the second, 10
  // cells each give 78, and 11 would give 80. In the last row only 3 cells each would remain, so
  // the bars are dropped and the line is 62 long.
  const struct {
    const char* waiting;
    double seconds;
    std::uint64_t bytes;
    int part;
    std::uint64_t lost;
    const char* line;
  } cases[] = {
      {"", 36000, 6'000'000'000, 12, 123456,
       "600:00.0  5.6 GB  part 12  L [########       ] R [###############]  lost 123456"},
      {"waiting until 21:00:00", 0, 0, 0, 0,
       "waiting until 21:00:00  0:00.0  0 bytes  L [#####     ] R [##########]  lost 0"},
      {"waiting for sound", 3600, 300'000'000, 3, 0,
       "waiting for sound  60:00.0  286.1 MB  part 3  L [####    ] R [########]  lost 0"},
      {"waiting until 21:00:00", 36000, 6'000'000'000, 12, 123456,
       "waiting until 21:00:00  600:00.0  5.6 GB  part 12  lost 123456"},
  };
  for (const auto& c : cases) {
    StatusLine::Reading r;
    r.rate = 44100;
    r.frames = static_cast<std::int64_t>(c.seconds * r.rate);
    r.fileBytes = c.bytes;
    // Half and full level show how cells are rounded at each width: half of 15 cells is 7.5 and
    // draws 8, half of 10 draws 5, half of 8 draws 4.
    r.peaks = {16384, 32768};
    r.part = c.part;
    r.lostFrames = c.lost;
    r.waiting = c.waiting;
    const std::string line = StatusLine::Live(r, 80);
    EXPECT_EQ(line, c.line);
    EXPECT_LE(line.size(), 79u) << line;
  }
}

// Up to two channels a bar each; more show the loudest left and right, as their names place
// them (a centre channel on both) or, unnamed, by their number, as the window's bars do.
TEST(StatusLineTest, PeaksAreABarAChannelOrTheLoudestSides) {
  // Peaks come in as floats with 1.0 as full scale and leave on the scale of 32768, rounded (0.2
  // is 6553.6, so 6554) and held at 32768 when they pass it. Without names, the first and third
  // channels go left and the second and fourth right: 0.5 against 0.3. With names, the third is
  // "Rear Right", so the same peaks swap sides. A centre of 0.4 raises both bars to 13107, but the
  // quieter 0.1 changes neither.
  const struct {
    std::vector<float> peaks;
    std::vector<std::string> names;
    std::vector<std::int32_t> bars;
  } cases[] = {
      {{0.25f, 1.0f}, {}, {8192, 32768}},
      {{1.5f}, {}, {32768}},
      {{0.1f, 0.2f, 0.5f, 0.3f}, {}, {16384, 9830}},
      {{0.1f, 0.2f, 0.5f, 0.3f},
       {"Front Left", "Front Right", "Rear Right", "Rear Left"},
       {9830, 16384}},
      {{0.1f, 0.2f, 0.4f}, {"Front Left", "Front Right", "Front Center"}, {13107, 13107}},
      {{0.4f, 0.2f, 0.1f}, {"Front Left", "Front Right", "Front Center"}, {13107, 6554}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StatusLine::Peaks(c.peaks, c.names), c.bars);
}

} // namespace
} // namespace corbelle::rec
