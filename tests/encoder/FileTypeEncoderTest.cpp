// The encoder a take goes to: the file's extension decides the type, the chosen type decides for
// a name without a known one, and the format box names the type with its setting.
#include "encoder/FileTypeEncoder.h"
#include "common/TakeFormat.h"
#include "common/WavSampleRecord.h"
#include "platform/codecs/acm/CodecFormats.h"
#include "platform/codecs/acm/FakeAcm.h"
#include "platform/codecs/soundfile/FakeSettingChooser.h"
#include "platform/codecs/soundfile/FakeSoundFileWriter.h"
#include "platform/system/file/FakeFileSystem.h"
#include "support/Pcm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace corbelle {
namespace {

using platform::SoundFileType;
using test::Pcm16;

class FileTypeEncoderTest : public ::testing::Test {
protected:
  std::shared_ptr<platform::FakeFileSystem> files_ = std::make_shared<platform::FakeFileSystem>();
  std::shared_ptr<platform::FakeAcm> acm_ = std::make_shared<platform::FakeAcm>();
  std::shared_ptr<platform::FakeSoundFileWriter> writer_ =
      std::make_shared<platform::FakeSoundFileWriter>();
  std::shared_ptr<platform::FakeSettingChooser> chooser_ =
      std::make_shared<platform::FakeSettingChooser>();
  FileTypeEncoder encoder_{std::make_unique<EncoderWAV>(files_, acm_),
                           std::make_unique<SoundFileEncoder>(files_, acm_, writer_, chooser_)};
};

TEST_F(FileTypeEncoderTest, TheExtensionDecidesAndTheChosenTypeWithoutOne) {
  struct Case {
    const char* chosen; // extension of the type chosen before
    const char* name;
    std::optional<SoundFileType> written; // nothing: WAV
    std::int32_t setting;
    const char* title;
  };
  const Case cases[] = {
      {"wav", "/music/Take One.FLAC", SoundFileType::Flac, 5, "Take One"},
      {"flac", "/music/take.wav", std::nullopt, 0, ""},
      {"opus", "/music/take", SoundFileType::Opus, 96, "take"},
      {"opus", "/music/take.mp3", SoundFileType::Mp3, 128, "take"},
      {"mp3", "/music/take.v2.ogg", SoundFileType::Vorbis, 5, "take.v2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    encoder_.ChooseType(*FileType::OfName(std::string("x.") + c.chosen));
    ASSERT_EQ(encoder_.Encoder_EncoderInit(Pcm16(48000, 2), c.name), TakeEncoder::ENC_OK);
    EXPECT_EQ(writer_->IsOpen(), c.written.has_value());
    if (c.written) {
      EXPECT_EQ(writer_->Setup().type, *c.written);
      EXPECT_EQ(writer_->Setup().setting, c.setting);
      EXPECT_EQ(writer_->Setup().tags.title, c.title);
      EXPECT_EQ(writer_->Setup().tags.encoder.rfind("Corbelle ", 0), 0u);
    }
    // A type chosen while the take is written waits for the next one.
    encoder_.ChooseType(FileType::Wav());
    EXPECT_EQ(encoder_.Encoder_EncoderClose(), TakeEncoder::ENC_OK);
    EXPECT_FALSE(files_->Exists(c.name)) << "a take of no block makes no file";
  }
}

TEST_F(FileTypeEncoderTest, TheFormatBoxNamesTheTypeAndItsSetting) {
  const std::pair<const char*, const char*> texts[] = {
      {"wav", "PCM - 44.1 kHz 16 Bit Stereo"},      {"flac", "FLAC - 44.1 kHz 16 Bit Stereo"},
      {"opus", "Opus - 96 kbit/s Stereo (48 kHz)"}, {"mp3", "MP3 - 128 kbit/s Stereo"},
      {"ogg", "Ogg Vorbis - quality 5 Stereo"},
  };
  for (const auto& [extension, text] : texts) {
    encoder_.ChooseType(*FileType::OfName(std::string("x.") + extension));
    EXPECT_EQ(encoder_.FormatText(), text);
  }
  // MP3 follows a capture at 22.05 kHz mono to the nearest bit rate it allows there.
  encoder_.ChooseType(*FileType::OfName("x.mp3"));
  encoder_.Sound()->SetSetting(320);
  EXPECT_EQ(encoder_.FollowCapture(22050, 1), "");
  EXPECT_EQ(encoder_.FormatText(), "MP3 - 160 kbit/s Mono");
  EXPECT_EQ(encoder_.FollowCapture(96000, 1), "cannot be made from 96 kHz Mono");
  // More channels: FLAC and the Ogg types hold up to eight, MP3 says why it holds none of them.
  EXPECT_EQ(encoder_.FollowCapture(44100, 4),
            "cannot be made from 44.1 kHz 4 Channels (MP3 files hold one or two channels)");
  encoder_.ChooseType(*FileType::OfName("x.flac"));
  ASSERT_TRUE(encoder_.Sound()->SetBits(24));
  EXPECT_EQ(encoder_.FollowCapture(44100, 4), "");
  EXPECT_EQ(encoder_.FormatText(), "FLAC - 44.1 kHz 24 Bit 4 Channels");
  encoder_.ChooseType(*FileType::OfName("x.ogg"));
  EXPECT_EQ(encoder_.FollowCapture(48000, 8), "");
  EXPECT_EQ(encoder_.FormatText(), "Ogg Vorbis - quality 5 8 Channels");
  EXPECT_EQ(encoder_.FollowCapture(48000, 9),
            "cannot be made from 48 kHz 9 Channels (Ogg Vorbis files hold one to eight channels)");
}

// The format button of a sound-file type lists that codec's choices at the rate, the current one
// selected; a cancel keeps the setting, a choice is what the next take is written with.
TEST_F(FileTypeEncoderTest, TheFormatButtonOffersTheTypesOwnChoices) {
  encoder_.ChooseType(*FileType::OfName("x.mp3"));
  chooser_->AnswerWith(std::nullopt);
  // The window asks with the WAV chooser's title; the chooser names its own type.
  EXPECT_EQ(encoder_.SelectFormat(22050, 2, 0, "Select WAV output format"),
            TakeEncoder::ENC_CANCELLED);
  const auto& asked = chooser_->Requests().back();
  EXPECT_EQ(asked.title, "Select MP3 output format");
  EXPECT_EQ(asked.label, "Bit rate");
  ASSERT_EQ(asked.choices.size(), 14u); // 8 to 160 kbit/s at 22.05 kHz
  EXPECT_EQ(asked.choices[asked.current], "128 kbit/s");
  EXPECT_EQ(encoder_.FormatText(), "MP3 - 128 kbit/s Stereo");
  chooser_->AnswerWith(0);
  EXPECT_EQ(encoder_.SelectFormat(22050, 1, 0, ""), TakeEncoder::ENC_OK);
  EXPECT_EQ(encoder_.FormatText(), "MP3 - 8 kbit/s Mono");

  encoder_.ChooseType(*FileType::OfName("x.flac"));
  chooser_->AnswerWith(8);
  EXPECT_EQ(encoder_.SelectFormat(44100, 2, 0, ""), TakeEncoder::ENC_OK);
  EXPECT_EQ(chooser_->Requests().back().choices.at(chooser_->Requests().back().current), "5");
  ASSERT_EQ(encoder_.Encoder_EncoderInit(Pcm16(44100, 2), "take.flac"), TakeEncoder::ENC_OK);
  EXPECT_EQ(writer_->Setup().setting, 8);
  EXPECT_EQ(encoder_.Encoder_EncoderClose(), TakeEncoder::ENC_OK);
}

// The chooser lists the row's label and choices with their texts, on the row's default; the last
// choice taken is what the writer is opened with, for the row's type at its file's rate.
TEST_F(FileTypeEncoderTest, TheChooserAndTheWriterGetWhatEachRowSays) {
  ASSERT_EQ(encoder_.Types(), FileType::All());
  for (const FileType& type : FileType::All()) {
    if (type.IsWav()) continue;
    SCOPED_TRACE(type.name);
    encoder_.ChooseType(type);
    EXPECT_EQ(encoder_.FormatTag(), type.name);
    EXPECT_EQ(encoder_.Encoder_Extension(), type.extension);
    const auto choices = type.Choices(44100);
    chooser_->AnswerWith(choices.size() - 1);
    ASSERT_EQ(encoder_.SelectFormat(44100, 2, 0, ""), TakeEncoder::ENC_OK);
    const auto& asked = chooser_->Requests().back();
    EXPECT_EQ(asked.label, type.setting.label);
    ASSERT_EQ(asked.choices.size(), choices.size());
    for (std::size_t i = 0; i < choices.size(); ++i)
      EXPECT_EQ(asked.choices[i], type.ChoiceText(choices[i]));
    EXPECT_EQ(asked.choices.at(asked.current), type.ChoiceText(type.setting.byDefault));
    EXPECT_EQ(encoder_.FormatID(), type.FormatID(Pcm16(44100, 2), choices.back()));

    ASSERT_EQ(encoder_.Encoder_EncoderInit(Pcm16(44100, 2), "/music/take." + type.extension),
              TakeEncoder::ENC_OK);
    EXPECT_EQ(writer_->Setup().type, type.sound);
    EXPECT_EQ(writer_->Setup().setting, choices.back());
    EXPECT_EQ(writer_->Setup().rate, type.FileRate(44100));
    EXPECT_EQ(encoder_.Encoder_EncoderClose(), TakeEncoder::ENC_OK);
  }
}

// A writer that cannot start (a codec library missing at run time) fails the start as the WAV
// encoder's refusals do.
TEST_F(FileTypeEncoderTest, AWriterThatCannotStartFailsInit) {
  writer_->RefuseOpen(true);
  EXPECT_EQ(encoder_.Encoder_EncoderInit(Pcm16(44100, 2), "take.flac"),
            TakeEncoder::ENC_INITFAILED);
  EXPECT_EQ(encoder_.FileBytes(), 0u);
}

// FLAC's depth is chosen beside its level, kept while another type is chosen, named by the format
// box, and both what the writer is opened with and what the take is captured in; the lossy types
// have no depth and take float samples.
TEST_F(FileTypeEncoderTest, FlacsDepthIsChosenBesideItsLevelAndDecidesTheTakesSampleFormat) {
  encoder_.ChooseType(*FileType::OfName("x.flac"));
  EXPECT_EQ(encoder_.TakeSampleFormat(), SampleFormat::S16);
  chooser_->AnswerWith(5, 1);
  ASSERT_EQ(encoder_.SelectFormat(44100, 2, 0, ""), TakeEncoder::ENC_OK);
  const auto& asked = chooser_->Requests().back();
  ASSERT_TRUE(asked.beside);
  EXPECT_EQ(asked.beside->label, "Bits per sample");
  EXPECT_EQ(asked.beside->choices, (std::vector<std::string>{"16 Bit", "24 Bit"}));
  EXPECT_EQ(asked.beside->current, 0u);
  EXPECT_EQ(encoder_.FormatText(), "FLAC - 44.1 kHz 24 Bit Stereo");
  EXPECT_EQ(encoder_.TakeSampleFormat(), SampleFormat::S24In4);
  // A cancel leaves the depth; the next chooser opens on it.
  chooser_->AnswerWith(std::nullopt);
  EXPECT_EQ(encoder_.SelectFormat(44100, 2, 0, ""), TakeEncoder::ENC_CANCELLED);
  EXPECT_EQ(chooser_->Requests().back().beside->current, 1u);
  EXPECT_EQ(encoder_.Sound()->Bits(), 24);

  for (const char* lossy : {"x.ogg", "x.opus", "x.mp3"}) {
    SCOPED_TRACE(lossy);
    encoder_.ChooseType(*FileType::OfName(lossy));
    EXPECT_EQ(encoder_.TakeSampleFormat(), SampleFormat::F32);
    EXPECT_FALSE(encoder_.Sound()->SetBits(24));
    chooser_->AnswerWith(0);
    ASSERT_EQ(encoder_.SelectFormat(48000, 2, 0, ""), TakeEncoder::ENC_OK);
    EXPECT_FALSE(chooser_->Requests().back().beside);
  }
  encoder_.ChooseType(*FileType::OfName("x.flac"));
  EXPECT_EQ(encoder_.Sound()->Bits(), 24);
  EXPECT_FALSE(encoder_.Sound()->SetBits(20));
  ASSERT_EQ(encoder_.Encoder_EncoderInit(Pcm16(44100, 2), "take.flac"), TakeEncoder::ENC_OK);
  EXPECT_EQ(writer_->Setup().bits, 24);
  EXPECT_EQ(encoder_.Encoder_EncoderClose(), TakeEncoder::ENC_OK);
}

// Which of the writer's calls each take and file meet: a 16-bit take's samples as they are, a
// wide take's floats to a lossy codec as they are, and into FLAC's integers rounded (a 24-bit
// take into 24 bits exactly) or dithered (a float take into 24, a 24-bit take into 16).
TEST_F(FileTypeEncoderTest, EachTakeReachesTheWriterInTheFormItsFileHolds) {
  // Full scale at both ends, a 24-bit value, one LSB of 16 bits and a value past full scale.
  const std::vector<float> wide{
      -1.0F, 8388607.0F / 8388608.0F, 1234567.0F / 8388608.0F, 1.0F / 32768.0F, 1.5F, -0.25F};
  const std::vector<std::int32_t> exact24{-8388608, 8388607, 1234567, 256, 8388607, -2097152};
  enum class Kind { Samples, Integers, Floats };
  struct Case {
    const char* name;
    SampleFormat captured;
    std::uint16_t bits;
    Kind reaches;
    bool exact; // the values written are the take's, rounded at most
  };
  const Case cases[] = {
      {"take.flac", SampleFormat::S24In4, 24, Kind::Integers, true},
      {"take.flac", SampleFormat::F32, 24, Kind::Integers, false},
      {"take.flac", SampleFormat::S32, 24, Kind::Integers, false},
      {"take.flac", SampleFormat::S24In4, 16, Kind::Samples, false},
      {"take.ogg", SampleFormat::F32, 16, Kind::Floats, true},
      {"take.mp3", SampleFormat::F32, 16, Kind::Floats, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::string(InfoOf(c.captured).name) + " into " +
                 std::to_string(c.bits));
    encoder_.ChooseType(*FileType::OfName(c.name));
    if (c.reaches != Kind::Floats) {
      ASSERT_TRUE(encoder_.Sound()->SetBits(c.bits));
    }
    encoder_.CapturedFormat(c.captured);
    const auto input = TakeFormat{44100, 2, c.captured}.Blocks();
    ASSERT_EQ(encoder_.Encoder_EncoderInit(input, c.name), TakeEncoder::ENC_OK);
    std::int32_t used = 0;
    ASSERT_EQ(
        encoder_.Encoder_Encode(wide.data(), static_cast<std::int32_t>(wide.size() * 4), used),
        TakeEncoder::ENC_OK);
    EXPECT_EQ(writer_->Samples().size(), c.reaches == Kind::Samples ? wide.size() : 0u);
    EXPECT_EQ(writer_->Integers().size(), c.reaches == Kind::Integers ? wide.size() : 0u);
    if (c.reaches == Kind::Floats) {
      EXPECT_EQ(writer_->Floats(), wide);
    } else if (c.reaches == Kind::Integers && c.exact) {
      EXPECT_EQ(writer_->Integers(), exact24);
    }
    // Dither moves a value by at most one LSB of the file, and never past full scale.
    for (std::size_t i = 0; i < writer_->Integers().size() && !c.exact; ++i)
      EXPECT_LE(std::abs(writer_->Integers()[i] - exact24[i]), 1) << i;
    for (std::size_t i = 0; i < writer_->Samples().size(); ++i)
      EXPECT_LE(std::abs(writer_->Samples()[i] - std::clamp(exact24[i] >> 8, -32768, 32767)), 1)
          << i;
    EXPECT_EQ(encoder_.Encoder_EncoderClose(), TakeEncoder::ENC_OK);
  }
  // A 16-bit take's samples go on as they are, into a 24-bit file too.
  encoder_.ChooseType(*FileType::OfName("take.flac"));
  encoder_.CapturedFormat(SampleFormat::S16);
  const std::vector<std::int16_t> pcm{-32768, 32767, 1, -1};
  ASSERT_EQ(encoder_.Encoder_EncoderInit(Pcm16(44100, 2), "take.flac"), TakeEncoder::ENC_OK);
  std::int32_t used = 0;
  ASSERT_EQ(encoder_.Encoder_Encode(pcm.data(), 8, used), TakeEncoder::ENC_OK);
  EXPECT_EQ(writer_->Samples(), pcm);
  EXPECT_EQ(encoder_.Encoder_EncoderClose(), TakeEncoder::ENC_OK);
}

} // namespace
} // namespace corbelle

namespace corbelle {
namespace {

// What a take into the chosen output is captured in: the WAV format's own depth (24 bits in 4
// bytes, as captures give them), 16 bits for the codecs, and the row's for the other types.
TEST_F(FileTypeEncoderTest, TheTakeIsCapturedAtTheOutputsDepth) {
  using platform::CodecFormats;
  using enum platform::OutputCodec;
  const struct {
    platform::CodecSetup setup;
    SampleFormat take;
  } wav[] = {
      {{Pcm16, 44100, 2}, SampleFormat::S16},    {{Pcm16, 44100, 4}, SampleFormat::S16},
      {{Pcm8, 22050, 1}, SampleFormat::S16},     {{Pcm24, 48000, 2}, SampleFormat::S24In4},
      {{Pcm24, 48000, 6}, SampleFormat::S24In4}, {{Pcm32, 44100, 1}, SampleFormat::S32},
      {{Float, 44100, 2}, SampleFormat::F32},    {{Alaw, 8000, 1}, SampleFormat::S16},
      {{Mulaw, 8000, 1}, SampleFormat::S16},     {{ImaAdpcm, 44100, 2}, SampleFormat::S16},
      {{MsAdpcm, 44100, 2}, SampleFormat::S16},  {{Gsm, 8000, 1}, SampleFormat::S16},
      {{Mp3, 44100, 2, 128}, SampleFormat::S16},
  };
  for (const auto& c : wav) {
    const auto record = CodecFormats::Record(c.setup).Serialize();
    encoder_.SetFormat(record.data(), static_cast<std::int32_t>(record.size()), "", "");
    EXPECT_EQ(encoder_.TakeSampleFormat(), c.take) << CodecFormats::Describe(c.setup);
  }
  // A float record as the codec streams made it before the float take keeps its meaning.
  const auto plain = WavSampleRecord::Plain(SampleFormat::F32, 44100, 2).Serialize();
  encoder_.SetFormat(plain.data(), static_cast<std::int32_t>(plain.size()), "", "");
  EXPECT_EQ(encoder_.TakeSampleFormat(), SampleFormat::F32);
  for (const FileType& type : FileType::All()) {
    if (type.IsWav()) continue;
    encoder_.ChooseType(type);
    // FLAC at its default 16 bits; the lossy types in float.
    EXPECT_EQ(encoder_.TakeSampleFormat(),
              type.depth.bits.empty() ? SampleFormat::F32 : SampleFormat::S16)
        << type.name;
  }
}

} // namespace
} // namespace corbelle
