// Every row of the file types' table: a row's default is among its choices, its choices are
// within the range the command line takes, and its extension and codec name it. The encoder's
// chooser and writer meet the rows in FileTypeEncoderTest.
#include "encoder/FileType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace corbelle {
namespace {

// Rates of MP3's three versions and Opus's own.
constexpr std::uint32_t kRates[] = {8000, 22050, 44100, 48000};

TEST(FileTypeTable, EachRowIsNamedByItsExtensionAndCodecAndNoTwoShareThem) {
  std::set<std::string> extensions, codecs, keys;
  ASSERT_TRUE(FileType::Wav().IsWav());
  for (const FileType& type : FileType::All()) {
    SCOPED_TRACE(type.name);
    EXPECT_TRUE(extensions.insert(type.extension).second);
    EXPECT_EQ(FileType::OfName("/music/Take." + type.extension), type);
    std::string upper = type.extension;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    EXPECT_EQ(FileType::OfName("take." + upper), type);
    EXPECT_EQ(type.Filter(), type.name + " (*." + type.extension + ")|*." + type.extension);
    EXPECT_NE(FileType::Extensions().find(type.extension), std::string::npos);
    if (type.IsWav()) continue;
    EXPECT_TRUE(codecs.insert(type.codec).second);
    EXPECT_TRUE(keys.insert(type.setting.rememberedKey).second);
    EXPECT_EQ(FileType::OfCodec(type.codec), type);
    EXPECT_EQ(FileType::Of(*type.sound), type);
  }
  EXPECT_FALSE(FileType::OfCodec(""));
}

TEST(FileTypeTable, EachRowsDefaultIsAChoiceAndEveryChoiceIsInTheCommandLinesRange) {
  for (const FileType& type : FileType::All()) {
    if (type.IsWav()) continue;
    SCOPED_TRACE(type.name);
    const auto& setting = type.setting;
    EXPECT_TRUE(type.IsChoice(setting.byDefault));
    EXPECT_TRUE(type.InRange(setting.byDefault));
    EXPECT_LE(setting.lowest, setting.highest);
    bool lowestOffered = false, highestOffered = false;
    for (const std::uint32_t rate : kRates) {
      const auto choices = type.Choices(rate);
      for (const std::int32_t value : choices) {
        EXPECT_TRUE(type.InRange(value)) << value << " at " << rate;
        EXPECT_TRUE(type.IsChoice(value));
      }
      lowestOffered |= std::count(choices.begin(), choices.end(), setting.lowest) > 0;
      highestOffered |= std::count(choices.begin(), choices.end(), setting.highest) > 0;
      // A type whose choices follow the rate takes the default's nearest there.
      if (!choices.empty()) {
        const auto fit = type.Fit(rate, setting.byDefault);
        ASSERT_TRUE(fit);
        EXPECT_TRUE(std::count(choices.begin(), choices.end(), *fit));
      }
    }
    // The window reaches both ends of what the command line takes.
    EXPECT_TRUE(lowestOffered && highestOffered);
    EXPECT_FALSE(type.InRange(setting.lowest - 1));
    EXPECT_FALSE(type.InRange(setting.highest + 1));
  }
}

// The words the chooser and the format box use, from the rows' units and end words.
TEST(FileTypeTable, ChoiceTextsComeFromTheRowsUnitAndEndWords) {
  const struct {
    const char* extension;
    std::int32_t value;
    const char* text;
  } cases[] = {
      {"flac", 0, "0 (fastest)"},  {"flac", 5, "5"},           {"flac", 8, "8 (smallest)"},
      {"ogg", 0, "0 (smallest)"},  {"ogg", 10, "10 (best)"},   {"opus", 16, "16 kbit/s"},
      {"opus", 256, "256 kbit/s"}, {"mp3", 320, "320 kbit/s"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FileType::OfName(std::string("x.") + c.extension)->ChoiceText(c.value), c.text);
}

} // namespace
} // namespace corbelle
