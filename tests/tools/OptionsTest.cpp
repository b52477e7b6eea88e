// The options every recording program shares, parsed as a program with options of its own
// parses them: values at the ends of their ranges are taken, anything past them is refused
// with a message that names the option and the range --help writes.
#include "dsp/clsDSP.h"
#include "effectparameters/EffectParameterTable.h"
#include "encoder/EncoderWAV.h"
#include "encoder/FileType.h"
#include "options/CommandLine.h"
#include "options/EffectOptions.h"
#include "options/FormatFit.h"
#include "platform/codecs/acm/FakeAcm.h"
#include "platform/system/file/FakeFileSystem.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using corbelle::EffectParameter;
using corbelle::EffectParameterTable;
using corbelle::options::CommandLine;
using corbelle::options::EffectOptions;
using corbelle::options::EffectParameterOptions;
using corbelle::options::OptionRange;

// A program like the command-line recorder: the shared options and a --device of its own.
struct Program {
  EffectOptions effects;
  std::string device;
  // The last test looks for these two strings, joined by a space after "Usage: ", so a change here
  // has to be made there as well.
  CommandLine line{"corbelle-rec", "OUTPUT.wav [options]"};

  // Both sets of options are declared before any Parse, into the one command line, so a test meets
  // them mixed as a real program would.
  Program() {
    effects.Declare(line);
    // The handler keeps this, so a Program must stay where it was built: a copy's line would still
    // write the device of the original.
    line.Value({"--device"}, "NAME", "the device to record from",
               [this](std::string_view, std::string_view value) {
                 device = value;
                 // An empty string accepts the value.
                 return std::string();
               });
  }

  // Gives the arguments left over as files, or nothing, with the reason in error. The arguments
  // start at the first option, without a program name.
  std::optional<std::vector<std::string>> Parse(std::vector<const char*> args, std::string& error) {
    return line.Parse(args, error);
  }
};

std::string Number(double value) { return EffectParameter::Number(value); }

OptionRange RangeOf(const EffectParameter& p) { return {p.min, p.max, p.unit, p.Whole()}; }

// The option that gives the row's value (at band), written as a user writes it: the other
// fields of its value at their defaults, "--echo=100:0.91".
std::string OptionGiving(const EffectParameter& row, std::int32_t band, const std::string& value) {
  std::string fields;
  for (const EffectParameter& p : EffectParameterTable::Rows()) {
    if (std::string_view(p.option) != row.option) continue;
    const std::int32_t bands = p.PerBand() ? EffectParameterOptions::kBands : 1;
    for (std::int32_t b = 0; b < bands; ++b) {
      if (!fields.empty()) fields += p.PerBand() ? "," : ":";
      fields += &p == &row && b == band ? value : Number(p.Default());
    }
  }
  return std::string(row.option) + "=" + fields;
}

// Each row, and each band of the equalizer's, once at each end of its range.
TEST(EffectOptions, TakesTheEndsOfEveryRowsRange) {
  for (const EffectParameter& row : EffectParameterTable::Rows()) {
    for (const std::int32_t band : {0, row.PerBand() ? EffectParameterOptions::kBands - 1 : 0}) {
      for (const double end : {row.min, row.max}) {
        const std::string option = OptionGiving(row, band, Number(end));
        SCOPED_TRACE(option);
        Program p;
        std::string error;
        ASSERT_TRUE(p.Parse({option.c_str(), "out.wav"}, error)) << error;
        EXPECT_EQ(p.effects.parameters.Given(row.name, band), end);
        EXPECT_EQ(p.effects.parameters.Effects(), row.effect);
      }
    }
  }
}

// Just past each end, by a tenth of a slider step: refused, with the row's range in the message.
TEST(EffectOptions, RefusesAValueJustOutsideEveryRowsRangeAndSaysTheRange) {
  for (const EffectParameter& row : EffectParameterTable::Rows()) {
    const double past = row.Whole() ? 1 : 0.1 / row.positionsPerUnit;
    for (const double value : {row.min - past, row.max + past}) {
      const std::string option = OptionGiving(row, 0, Number(value));
      SCOPED_TRACE(option);
      Program p;
      std::string error;
      EXPECT_FALSE(p.Parse({option.c_str(), "out.wav"}, error));
      EXPECT_NE(error.find(std::string(row.title)), std::string::npos) << error;
      EXPECT_NE(error.find("takes " + RangeOf(row).Expected()), std::string::npos) << error;
      EXPECT_EQ(p.effects.parameters.Effects(), 0);
    }
  }
}

TEST(EffectOptions, TakesTheProgramsOwnOptionsBesideTheEffectsAndTheFormat) {
  Program p;
  std::string error;
  const auto files =
      p.Parse({"--amplify", "-12", "--echo=1000:0.9", "--phase-shift", "-1:1:-0.9:0.1:6:150",
               "--eq", "-12,12,0,+1.5,0,0,-12", "--format", "mp3:320", "--rate", "96000",
               "--device", "hw:1", "--mono", "--mono", "out.wav"},
              error);
  ASSERT_TRUE(files) << error;
  EXPECT_EQ(*files, std::vector<std::string>{"out.wav"});
  EXPECT_EQ(p.device, "hw:1");
  const auto& e = p.effects;
  EXPECT_EQ(e.parameters.Effects(), corbelle::clsDSP::EffectAmplify | corbelle::clsDSP::EffectEcho |
                                        corbelle::clsDSP::EffectPhaseShift |
                                        corbelle::clsDSP::EffectEqualizer);
  EXPECT_EQ(e.parameters.Given("AmplifyDB"), -12);
  EXPECT_EQ(e.parameters.Given("EchoLength"), 1000);
  EXPECT_EQ(e.parameters.Given("PhaseShiftFeedback"), -0.9);
  EXPECT_EQ(e.parameters.Given("EqualizerGains", 3), 1.5);
  EXPECT_EQ(e.format.codec, corbelle::platform::OutputCodec::Mp3);
  EXPECT_EQ(e.format.kbps, 320u);
  EXPECT_EQ(e.rate, 96000);
  EXPECT_EQ(e.channels, 1);
}

// The chain takes what the options hold: each row's value reaches its own property.
TEST(EffectOptions, SetTheChainByEveryRow) {
  Program p;
  std::string error;
  ASSERT_TRUE(p.Parse({"--amplify", "-7", "--echo=250:0.3", "--phase-shift=0.5:-1:0.2:1.5:3:-10",
                       "--eq", "1,2,3,4,5,6,7", "out.wav"},
                      error))
      << error;
  corbelle::clsDSP chain;
  p.effects.ApplyTo(chain);
  for (const auto& [at, value] : p.effects.parameters.Values()) {
    const EffectParameter& row = EffectParameterTable::Rows()[at.first];
    EXPECT_EQ(row.get(chain, at.second), static_cast<float>(value)) << row.name << at.second;
  }
  EXPECT_EQ(p.effects.parameters.Values().size(), 16u);
  EXPECT_EQ(chain.EffectsUsed(), 15);
}

TEST(EffectOptions, ABarePhaseShiftLeavesTheNextArgumentAFile) {
  Program p;
  std::string error;
  const auto files = p.Parse({"--phase-shift", "out.wav", "--", "--amplify"}, error);
  ASSERT_TRUE(files) << error;
  EXPECT_EQ(*files, (std::vector<std::string>{"out.wav", "--amplify"}));
  EXPECT_EQ(p.effects.parameters.Effects(), corbelle::clsDSP::EffectPhaseShift);
  EXPECT_TRUE(p.effects.parameters.Values().empty());
}

TEST(EffectOptions, RefusesWhatItsRangesDoNotHoldWithAMessageThatSaysWhy) {
  const struct {
    std::vector<const char*> args;
    const char* message;
  } cases[] = {
      {{"--echo", "100000000:0.5"}, "the delay takes a whole number from 1 to 1000 ms"},
      {{"--echo", "100:0.05"}, "the factor takes a number from 0.1 to 0.9"},
      {{"--echo", "100:nan"}, "the factor takes"},
      {{"--echo", "100"}, "takes MS:FACTOR"},
      {{"--echo", "100:0.5:1"}, "takes MS:FACTOR"},
      {{"--amplify", "inf"}, "bad value 'inf' for --amplify: takes a whole number from -12 to 12"},
      {{"--amplify", "3.5"}, "whole number"},
      {{"--amplify", "3:4"}, "--amplify: takes a whole number"},
      {{"--amplify="}, "--amplify: takes a whole number"},
      {{"--eq", "0,0,0,0,0,0,-infinity"}, "band 6 takes a number from -12 to 12 dB"},
      {{"--eq", "1,2,3"}, "takes G0,G1,G2,G3,G4,G5,G6"},
      {{"--eq", "0:0:0:0:0:0:0"}, "takes G0,G1,G2,G3,G4,G5,G6"},
      {{"--phase-shift=1:1:0.5:1:4:nan"}, "frequency takes a number from -10 to 150 Hz"},
      {{"--phase-shift=1:1:1:1:4:100"}, "feedback takes a number from -0.9 to 0.9"},
      {{"--phase-shift=1:1:0.5"}, "takes DRY:WET:FEEDBACK:RATE:RANGE:FREQ"},
      {{"--rate", "96001"}, "from 1 to 96000 Hz"},
      {{"--rate", "0x100"}, "from 1 to 96000 Hz"},
      {{"--format", "mp3:7"}, "mp3 takes a bit rate of 8, 16, 24"},
      {{"--format", "mp3:"}, "mp3 takes a bit rate"},
      {{"--format", "gsm:13"}, "only mp3 takes a bit rate"},
      {{"--format", "ogg"}, "takes one of pcm8, pcm16"},
      {{"--bits", "20"}, "bad value '20' for --bits: takes 16 or 24"},
      {{"--bits", "24bit"}, "--bits: takes 16 or 24"},
      {{"--mono", "--stereo"}, "--stereo cannot be given with --mono"},
      {{"--stereo", "--mono"}, "--mono cannot be given with --stereo"},
      {{"--mono=1"}, "--mono takes no value"},
      {{"--rate"}, "--rate needs a value (HZ)"},
      {{"--bogus"}, "unknown option '--bogus'"},
  };
  for (const auto& c : cases) {
    Program p;
    std::string error;
    EXPECT_FALSE(p.Parse(c.args, error)) << c.args[0];
    EXPECT_NE(error.find(c.message), std::string::npos) << c.args[0] << ": " << error;
  }
}

// Words joined by single spaces, groff's escaped minus signs as minus signs: wrapped text and a
// manual page's source read as one line.
std::string Words(std::istream& in) {
  std::string text;
  for (std::string word; in >> word;) {
    for (std::size_t at; (at = word.find("\\-")) != std::string::npos;)
      word.erase(at, 1);
    text += word + ' ';
  }
  return text;
}

std::string ManualPage(const char* program) {
  // Appended step by step: GCC 12 at -O3 takes the one-line concatenation for an overflow.
  std::string path = CORBELLE_SOURCE_DIR;
  path.append("/tools/").append(program).append("/").append(program).append(".1");
  std::ifstream page(path);
  EXPECT_TRUE(page) << program;
  return Words(page);
}

// Every row's range and unit, and its default where the option may come bare, in --help as in
// both manual pages.
TEST(EffectOptions, HelpAndTheManualPagesWriteEveryRowsRange) {
  Program p;
  std::istringstream lines(p.line.OptionsHelp());
  const std::string help = Words(lines);
  for (const EffectParameter& row : EffectParameterTable::Rows()) {
    const std::string range = RangeOf(row).Text();
    EXPECT_NE(help.find(range), std::string::npos) << range << " in\n" << help;
    EXPECT_NE(help.find(std::string(row.option) + " "), std::string::npos) << row.option;
    for (const char* program : {"corbelle-fx", "corbelle-rec"})
      EXPECT_NE(ManualPage(program).find(range), std::string::npos) << range << " in " << program;
  }
  EXPECT_NE(help.find("--phase-shift [DRY:WET:FEEDBACK:RATE:RANGE:FREQ] phase shifter, "
                      "1:1:0.5:1:4:100 unless given:"),
            std::string::npos)
      << help;
  EXPECT_NE(help.find(EffectOptions::kRateHz.Text()), std::string::npos);
  EXPECT_NE(help.find("--device NAME"), std::string::npos);
  EXPECT_NE(p.line.UsageMessage("x").find("Usage: corbelle-rec OUTPUT.wav [options]"),
            std::string::npos);
}

// Every file type's row as --format reads it: its codec with the ends of its range is taken for
// a file of its extension, a step past either is refused naming the range, and --help and both
// manual pages name the codec; a codec WAV carries too (mp3) is read as WAV's, with its bit rates.
TEST(EffectOptions, FormatTakesEachFileTypesCodecWithinItsRowsRange) {
  using corbelle::FileType;
  using corbelle::options::FormatFit;
  Program help;
  const std::string helpText = help.line.OptionsHelp();
  for (const FileType& type : FileType::All()) {
    if (type.IsWav()) continue;
    SCOPED_TRACE(type.name);
    const auto& setting = type.setting;
    const bool wavCodec = setting.atRate != nullptr;
    EXPECT_NE(helpText.find(type.codec + (wavCodec ? "[:" : ":")), std::string::npos) << helpText;
    for (const char* program : {"corbelle-fx", "corbelle-rec"})
      EXPECT_NE(ManualPage(program).find(type.codec + ":"), std::string::npos) << program;
    for (const std::int32_t value : {setting.lowest, setting.highest}) {
      Program p;
      std::string error;
      const std::string arg = type.codec + ":" + std::to_string(value);
      ASSERT_TRUE(p.Parse({"--format", arg.c_str()}, error)) << error;
      EXPECT_EQ(FormatFit::Misfit(p.effects.format, type), "");
      EXPECT_EQ(FormatFit::Setting(p.effects.format, type), value);
      EXPECT_EQ(FormatFit::Misfit(p.effects.format, FileType::Wav()).empty(), wavCodec);
    }
    if (wavCodec) continue;
    for (const std::int32_t value : {setting.lowest - 1, setting.highest + 1}) {
      Program p;
      std::string error;
      const std::string arg = type.codec + ":" + std::to_string(value);
      EXPECT_FALSE(p.Parse({"--format", arg.c_str()}, error));
      EXPECT_NE(error.find(type.codec + " takes " + setting.word + " from " +
                           std::to_string(setting.lowest) + " to " +
                           std::to_string(setting.highest)),
                std::string::npos)
          << error;
    }
    Program p;
    std::string error;
    ASSERT_TRUE(p.Parse({"--format", type.codec.c_str()}, error)) << error;
    EXPECT_EQ(FormatFit::Setting(p.effects.format, type), std::nullopt); // the row's default
  }
}

// Every WAV format --format names is in --help and both manual pages, and the file it makes is
// written from a take captured at its depth: pcm24 from 24 bits, pcm32 from 32, float (a float
// file, no longer 16-bit sound in one) from float; the rest from 16 bits.
TEST(EffectOptions, EachWavFormatMakesAFileTakenAtItsDepth) {
  using corbelle::SampleFormat;
  const std::pair<const char*, SampleFormat> depths[] = {
      {"pcm24", SampleFormat::S24In4}, {"pcm32", SampleFormat::S32}, {"float", SampleFormat::F32}};
  Program help;
  const std::string helpText = help.line.OptionsHelp();
  corbelle::EncoderWAV encoder(std::make_shared<corbelle::platform::FakeFileSystem>(),
                               std::make_shared<corbelle::platform::FakeAcm>());
  for (const std::string& name : EffectOptions::FormatNames()) {
    SCOPED_TRACE(name);
    EXPECT_NE(helpText.find(name), std::string::npos);
    for (const char* program : {"corbelle-fx", "corbelle-rec"})
      EXPECT_NE(ManualPage(program).find(name), std::string::npos) << program;
    Program p;
    std::string error;
    ASSERT_TRUE(p.Parse({"--format", name.c_str()}, error)) << error;
    const auto record =
        corbelle::platform::CodecFormats::Record(p.effects.OutputSetup(48000, 2)).Serialize();
    encoder.SetFormat(record.data(), static_cast<std::int32_t>(record.size()), "", "");
    SampleFormat expected = SampleFormat::S16;
    for (const auto& [wide, depth] : depths)
      if (name == wide) expected = depth;
    EXPECT_EQ(encoder.TakeSampleFormat(), expected);
  }
}

// --bits fits the types with a choice of depth at a depth they hold, whichever of --format and
// --bits comes first, and is refused for the others with the types it is for.
TEST(EffectOptions, BitsFitOnlyATypeWithThatDepth) {
  using corbelle::FileType;
  using corbelle::options::FormatFit;
  const struct {
    std::vector<const char*> args;
    const char* extension;
    std::uint16_t bits;
    const char* misfit; // "" where it fits
  } cases[] = {
      {{"--bits", "24"}, "flac", 24, ""},
      {{"--bits", "16", "--format", "flac:8"}, "flac", 16, ""},
      {{"--format", "flac:8", "--bits", "24"}, "flac", 24, ""},
      {{"--bits", "16"}, "ogg", 16, "--bits does not fit a .ogg file; it is for .flac files"},
      {{"--bits", "24", "--format", "mp3"}, "mp3", 24, "--bits does not fit a .mp3 file"},
      {{"--bits", "24"},
       "wav",
       24,
       "--bits does not fit a .wav file; it is for .flac files (a .wav file's depth is its "
       "--format)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.args[0]) + " " + c.args[1] + " into ." + c.extension);
    Program p;
    std::string error;
    ASSERT_TRUE(p.Parse(c.args, error)) << error;
    EXPECT_EQ(p.effects.format.bits, c.bits);
    const std::string misfit =
        FormatFit::Misfit(p.effects.format, *FileType::OfName(std::string("take.") + c.extension));
    if (*c.misfit == '\0')
      EXPECT_EQ(misfit, "");
    else
      EXPECT_NE(misfit.find(c.misfit), std::string::npos) << misfit;
  }
}

} // namespace
