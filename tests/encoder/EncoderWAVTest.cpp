// The encoder's operations against the scriptable file system and conversion manager.
#include "EncoderTestSupport.h"

#include "common/WavSampleRecord.h"
#include "encoder/EncoderWAV.h"
#include "platform/codecs/acm/FakeAcm.h"
#include "platform/codecs/acm/FakeFormatChooser.h"
#include "platform/codecs/acm/StreamRegistry.h"
#include "platform/system/file/FakeFileSystem.h"
#include "support/Pcm.h"
#include "support/Raises.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace corbelle {
namespace {

using platform::FakeAcm;
using test::Le32;
using test::Tag;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// Takes are opened under this name, but until the first block is written the bytes sit under
// TemporaryFor(kName); tests that look at a file before then must ask for that name.
constexpr char kName[] = "take.wav";
// Bytes, not frames: 16-bit stereo has 4 bytes a frame, so this is 2560 frames, which is why the
// tests ask SineBytes for kBlock / 4 frames.
constexpr std::int32_t kBlock = 10240;
// 12 bytes of RIFF head, 8 + 18 of the fmt chunk and 8 of the data chunk's head make 46. The data
// size therefore stands at 42 (kHeader - 4), and the RIFF size at 4 counts all but the first 8
// bytes.
constexpr std::uint32_t kHeader = 46; // for the 18-byte PCM record

// Googletest builds a new fixture for each test, so logs, injected failures and files do not carry
// over. A test that loops over cases has to replace the fakes itself where a case must start
// fresh.
class EncoderWAVTest : public ::testing::Test {
protected:
  // Both fakes are declared before encoder_ because its initializer takes them. Giving files_ or
  // acm_ a new object later does not reach encoder_, so tests that do so build a local encoder.
  std::shared_ptr<platform::FakeFileSystem> files_ = std::make_shared<platform::FakeFileSystem>();
  std::shared_ptr<FakeAcm> acm_ = std::make_shared<FakeAcm>();
  EncoderWAV encoder_{files_, acm_};

  // Reads the file under its final name, so it is meant for takes that have had a block written or
  // for old files put there beforehand.
  const std::vector<std::uint8_t>& File() const { return files_->Contents(kName); }

  // The source has the same shape as the default output format, 44.1 kHz 16-bit stereo, so with
  // the fake conversion the audio in the file can be compared byte for byte with the input.
  std::int32_t Open() { return encoder_.Encoder_EncoderInit(test::Pcm16(44100, 2), kName); }

  // Encodes the bytes as one block and returns the result; used must be all or nothing.
  std::int32_t Encode(const std::vector<std::uint8_t>& bytes) {
    // Starts at a value no outcome allows, so an encoder that left the count unset would fail the
    // check below.
    std::int32_t used = -1;
    const std::int32_t result =
        encoder_.Encoder_Encode(bytes.data(), static_cast<std::int32_t>(bytes.size()), used);
    // A refused block must report 0 bytes used. A failed write reports the whole block as used
    // instead, so tests of write errors call Encoder_Encode directly.
    EXPECT_EQ(result == EncoderWAV::ENC_OK ? static_cast<std::int32_t>(bytes.size()) : 0, used);
    return result;
  }

  // The audio part of the finished file.
  std::vector<std::uint8_t> Audio() const { return {File().begin() + kHeader, File().end()}; }
};

// ---- opening -------------------------------------------------------------------------------

TEST_F(EncoderWAVTest, RateOrChannelsBelowOneFinishTheOpenFileThenFail) {
  ASSERT_EQ(EncoderWAV::ENC_OK, Open());
  // 100 stereo frames are 400 bytes, so the finished file must be 446 bytes long with 438 in its
  // RIFF size.
  ASSERT_EQ(EncoderWAV::ENC_OK, Encode(test::SineBytes(100, 2, 44100)));
  // The refused init has a side effect: the take that was open is finished first, and the encoder
  // is left closed rather than going on with the old file.
  EXPECT_EQ(EncoderWAV::ENC_INITFAILED,
            encoder_.Encoder_EncoderInit(test::Pcm16(0, 2), "other.wav"));
  EXPECT_FALSE(encoder_.IsOpen());
  EXPECT_EQ(0, acm_->OpenStreams());
  EXPECT_EQ(0, files_->OpenFiles());
  EXPECT_EQ(kHeader + 400, Le32(File(), 4) + 8); // the first file got its header
  // This time nothing is open, so the zero channel count is refused from the closed state; neither
  // attempt may create the second file.
  EXPECT_EQ(EncoderWAV::ENC_INITFAILED,
            encoder_.Encoder_EncoderInit(test::Pcm16(44100, 0), "other.wav"));
  EXPECT_FALSE(files_->Exists("other.wav"));
}

TEST_F(EncoderWAVTest, StreamRefusalFailsInitWithTheStreamClosedAndNoFile) {
  // The three steps of setting up the stream, in the order init makes them; each is made to fail
  // in turn.
  for (const auto call : {FakeAcm::Call::Open, FakeAcm::Call::Size, FakeAcm::Call::Prepare}) {
    SCOPED_TRACE(static_cast<int>(call));
    // A new manager for each step, so that the failure set for the previous one and its log do not
    // reach this pass.
    acm_ = std::make_shared<FakeAcm>();
    acm_->FailAt(call);
    EncoderWAV encoder(files_, acm_);
    EXPECT_EQ(EncoderWAV::ENC_INITFAILED,
              encoder.Encoder_EncoderInit(test::Pcm16(44100, 2), kName));
    EXPECT_FALSE(encoder.IsOpen());
    EXPECT_EQ(0, acm_->OpenStreams());
    // When the open itself is refused there is no stream to close; after the later steps the close
    // must be the last call made.
    if (call != FakeAcm::Call::Open) {
      EXPECT_EQ("close", acm_->Log().back());
    }
  }
  // The stream is set up before the file system is touched, so a refused format cannot harm a file
  // that already has this name.
  EXPECT_TRUE(files_->Log().empty());
}

TEST_F(EncoderWAVTest, FileNotCreatedGivesNoFileAndReleasesTheStream) {
  // By now the stream is ready, so init has to undo it in reverse order: the header is unprepared
  // before the stream is closed.
  files_->FailAt(platform::FakeFileSystem::Call::Create);
  EXPECT_EQ(EncoderWAV::ENC_NOFILE, Open());
  EXPECT_EQ(encoder_.LastReason(), "Permission denied");
  EXPECT_FALSE(encoder_.IsOpen());
  EXPECT_EQ(0, acm_->OpenStreams());
  // 176400 is one second of the source: 44100 frames of 4 bytes.
  EXPECT_THAT(acm_->Log(), ElementsAre("open", "size 176400", "prepare", "unprepare", "close"));
}

// A second recorder on the file another holds is refused before it changes a byte, and the
// first one's take is finished whole.
TEST_F(EncoderWAVTest, ASecondEncoderOnAHeldFileIsRefusedAndTheFirstTakeStaysWhole) {
  ASSERT_EQ(EncoderWAV::ENC_OK, Open());
  // One block is written first, so the take already stands under its final name when the second
  // encoder asks for it.
  const auto block = test::SineBytes(kBlock / 4, 2, 44100);
  ASSERT_EQ(EncoderWAV::ENC_OK, Encode(block));
  // A copy, not a reference: File() refers to the live contents, which would compare equal to
  // themselves whatever the second encoder did.
  const auto before = File();

  EncoderWAV second(files_, acm_);
  EXPECT_EQ(EncoderWAV::ENC_NOFILE, second.Encoder_EncoderInit(test::Pcm16(44100, 2), kName));
  EXPECT_EQ(second.LastReason(), platform::FileSystem::kHeldByAnother);
  EXPECT_FALSE(second.IsOpen());
  EXPECT_EQ(File(), before);

  // The first encoder goes on after the refusal, which shows that its handle and its write
  // position were not disturbed.
  ASSERT_EQ(EncoderWAV::ENC_OK, Encode(block));
  ASSERT_EQ(EncoderWAV::ENC_OK, encoder_.Encoder_EncoderClose());
  auto expected = block;
  expected.insert(expected.end(), block.begin(), block.end());
  EXPECT_EQ(Audio(), expected);
  // The header must count both blocks, 20480 bytes.
  EXPECT_EQ(Le32(File(), kHeader - 4), expected.size());
  // Once the first has finished, the file is free again.
  EXPECT_EQ(EncoderWAV::ENC_OK, second.Encoder_EncoderInit(test::Pcm16(44100, 2), kName));
}

// A disk too full for even the header gets no file: no new one, and an old one stays as it was.
TEST_F(EncoderWAVTest, ADiskThatTakesNotEvenTheHeaderLeavesTheNameAsItWas) {
  for (const bool existed : {false, true}) {
    SCOPED_TRACE(existed ? "an old file" : "a new file");
    files_ = std::make_shared<platform::FakeFileSystem>();
    // The old content is shorter than a header, so a header written over it, even in part, would
    // show in the comparison below.
    if (existed) files_->AddFile(kName, {1, 2, 3});
    // One byte less than the header needs: 45 of 46.
    files_->LimitBytes(kHeader - 1);
    EncoderWAV encoder(files_, acm_);
    EXPECT_EQ(EncoderWAV::ENC_WRITEERROR,
              encoder.Encoder_EncoderInit(test::Pcm16(44100, 2), kName));
    EXPECT_EQ(encoder.LastReason(), "No space left on device");
    EXPECT_FALSE(encoder.IsOpen());
    EXPECT_EQ(files_->Exists(kName), existed);
    if (existed) {
      EXPECT_EQ(File(), (std::vector<std::uint8_t>{1, 2, 3}));
    }
    // The name staying as it was is not enough; the temporary file that took the partial header
    // must be removed too.
    EXPECT_FALSE(files_->Exists(platform::FakeFileSystem::TemporaryFor(kName)));
    EXPECT_EQ(0, files_->OpenFiles());
    EXPECT_EQ(0, acm_->OpenStreams());
  }
}

// The old file stays byte for byte until the first block: a take closed before it, or whose
// first block could not take the name's place, leaves it as it was and no file beside it.
TEST_F(EncoderWAVTest, AnOldFileStaysAsItWasUntilTheFirstBlockTakesItsPlace) {
  const std::vector<std::uint8_t> old{'o', 'l', 'd'};
  const std::string temporary = platform::FakeFileSystem::TemporaryFor(kName);
  const auto block = test::SineBytes(kBlock / 4, 2, 44100);
  struct Case {
    const char* name;
    bool blockWritten;
    bool renameFails;
  };
  // The three cases are no block at all, a block that takes the name's place, and a block whose
  // rename is refused.
  for (const Case c : {Case{"no block", false, false}, Case{"a block", true, false},
                       Case{"the move fails", true, true}}) {
    SCOPED_TRACE(c.name);
    // Puts the old content back on each pass, since the second case replaces it with a take.
    files_->AddFile(kName, old);
    ASSERT_EQ(EncoderWAV::ENC_OK, Open());
    EXPECT_EQ(File(), old);
    // The take has begun beside the old file: the header is already in the temporary one while the
    // name still shows the old bytes.
    EXPECT_TRUE(files_->Exists(temporary));
    // Set after the open and before the block, because the rename belongs to the first block and
    // not to init.
    if (c.renameFails) files_->FailAt(platform::FakeFileSystem::Call::Rename);
    std::int32_t used = 0;
    if (c.blockWritten) {
      // Calls the encoder directly, since Encode would also judge the used count, which this test
      // leaves open.
      EXPECT_EQ(c.renameFails ? EncoderWAV::ENC_WRITEERROR : EncoderWAV::ENC_OK,
                encoder_.Encoder_Encode(block.data(), kBlock, used));
    }
    const bool replaced = c.blockWritten && !c.renameFails;
    // A replaced file has 46 + 10240 bytes against the 3 of the old one, so the size alone tells
    // which of the two holds the name.
    EXPECT_EQ(File().size() > old.size(), replaced);
    // Even after the refused rename the close succeeds: the block's own result has reported the
    // failure, and the close just drops the temporary file.
    EXPECT_EQ(EncoderWAV::ENC_OK, encoder_.Encoder_EncoderClose());
    if (replaced) {
      EXPECT_EQ(Audio(), block);
    } else {
      EXPECT_EQ(File(), old);
    }
    EXPECT_FALSE(files_->Exists(temporary));
    // The reason outlives the close, so a caller may close first and show the message afterwards.
    EXPECT_EQ(encoder_.LastReason(), c.renameFails ? "Permission denied" : "");
    EXPECT_EQ(0, files_->OpenFiles());
  }
}

TEST_F(EncoderWAVTest, OutputFormatWithoutConversionFailsInit) {
  // Uses the system manager in place of the fake, to have a real refusal: 22.05 kHz mono does not
  // convert to the default 44.1 kHz stereo, while a source equal to the output is accepted.
  EncoderWAV system(files_, platform::MakeSystemAcm());
  EXPECT_EQ(EncoderWAV::ENC_INITFAILED, system.Encoder_EncoderInit(test::Pcm16(22050, 1), kName));
  EXPECT_EQ(EncoderWAV::ENC_OK, system.Encoder_EncoderInit(test::Pcm16(44100, 2), kName));
}

// The file is a WAV file of no audio from the open on.
TEST_F(EncoderWAVTest, InitWritesTheHeaderOfNoAudioAndStreamIsPreparedForOneSecond) {
  ASSERT_EQ(EncoderWAV::ENC_OK, Open());
  // No block has been written yet, so the header has to be looked for under the temporary name.
  const auto& file = files_->Contents(platform::FakeFileSystem::TemporaryFor(kName));
  ASSERT_EQ(kHeader, file.size());
  EXPECT_EQ("RIFF", Tag(file, 0));
  // With no audio this is 38: the WAVE tag, the fmt chunk and the empty data chunk's head.
  EXPECT_EQ(kHeader - 8, Le32(file, 4));
  EXPECT_EQ("WAVE", Tag(file, 8));
  EXPECT_EQ("data", Tag(file, kHeader - 8));
  EXPECT_EQ(0u, Le32(file, kHeader - 4));
  // The buffer is sized and prepared once, in init; longer blocks are later cut to fit it instead
  // of growing it.
  EXPECT_THAT(acm_->Log(), ElementsAre("open", "size 176400", "prepare"));
  EXPECT_EQ(WaveFormat::MakePcm(44100, 2, 16), acm_->LastDestination());
}

// ---- closing -------------------------------------------------------------------------------

TEST_F(EncoderWAVTest, CloseOnClosedEncoderReturnsNoFileAndTouchesNothing) {
  // An encoder that was never opened answers the same way as one closed twice.
  EXPECT_EQ(EncoderWAV::ENC_NOFILE, encoder_.Encoder_EncoderClose());
  ASSERT_EQ(EncoderWAV::ENC_OK, Open());
  EXPECT_EQ(EncoderWAV::ENC_OK, encoder_.Encoder_EncoderClose());
  // Both logs are copied here, so the second close can be shown to make no call on either fake.
  const auto fileLog = files_->Log();
  const auto acmLog = acm_->Log();
  EXPECT_EQ(EncoderWAV::ENC_NOFILE, encoder_.Encoder_EncoderClose());
  EXPECT_EQ(fileLog, files_->Log());
  EXPECT_EQ(acmLog, acm_->Log());
}

TEST_F(EncoderWAVTest, DestructionFinishesAnOpenFile) {
  // The inner scope ends the encoder without a close. The destructor must do all the close would:
  // write the final sizes, free the file and release the stream.
  const auto block = test::SineBytes(kBlock / 4, 2, 44100);
  {
    EncoderWAV encoder(files_, acm_);
    ASSERT_EQ(EncoderWAV::ENC_OK, encoder.Encoder_EncoderInit(test::Pcm16(44100, 2), kName));
    std::int32_t used = 0;
    ASSERT_EQ(EncoderWAV::ENC_OK, encoder.Encoder_Encode(block.data(), kBlock, used));
  }
  EXPECT_EQ("RIFF", Tag(File(), 0));
  EXPECT_EQ(block.size(), Le32(File(), kHeader - 4));
  EXPECT_EQ(0, files_->OpenFiles());
  EXPECT_EQ(0, acm_->OpenStreams());
}

// ---- properties ----------------------------------------------------------------------------

TEST_F(EncoderWAVTest, WriteHeaderIsRefusedWhileOpenAndKeepsItsValue) {
  encoder_.SetWriteHeader(false);
  // While closed the property may be changed freely, in both directions.
  encoder_.SetWriteHeader(true);
  ASSERT_EQ(EncoderWAV::ENC_OK, Open());
  // The setter raises instead of returning a result, and the value must survive the refusal:
  // switching headers off in mid-take would leave a header on disk that the close no longer
  // completes.
  EXPECT_TRUE(
      test::Raises([&] { encoder_.SetWriteHeader(false); }, 90, "Encoder already running!"));
  EXPECT_TRUE(encoder_.WriteHeader());
  encoder_.Encoder_EncoderClose();
  encoder_.SetWriteHeader(false);
  EXPECT_FALSE(encoder_.WriteHeader());
}

// Selector 0 gives the channels and 1 the rate, both -1 while closed; other selectors give 0 in
// either state.
TEST_F(EncoderWAVTest, MetricsTable) {
  struct Row {
    bool open;
    std::int32_t which;
    std::int32_t expected;
  };
  const auto system = std::make_shared<FakeAcm>();
  // Opened below with a 22050 Hz mono source, so the expected 2 and 44100 can come only from the
  // output format, not from the input.
  EncoderWAV mono(files_, system);
  for (const Row row : {Row{false, 0, -1}, Row{false, 1, -1}, Row{false, 2, 0}, Row{true, 0, 2},
                        Row{true, 1, 44100}, Row{true, 2, 0}, Row{true, -1, 0}}) {
    // Opens or closes just where a row's state differs from the current one, so rows of the same
    // state share one take.
    if (row.open != mono.IsOpen()) {
      if (row.open)
        ASSERT_EQ(EncoderWAV::ENC_OK, mono.Encoder_EncoderInit(test::Pcm16(22050, 1), kName));
      else
        mono.Encoder_EncoderClose();
    }
    EXPECT_EQ(row.expected, mono.Encoder_EncoderMetrics(row.which))
        << "open " << row.open << " which " << row.which;
  }
}

// The values of a new encoder, before any format is chosen.
TEST_F(EncoderWAVTest, DefaultFormatAndTexts) {
  EXPECT_EQ("PCM", encoder_.FormatTag());
  EXPECT_EQ("44.1 kHz 16 Bit Stereo", encoder_.FormatID());
  EXPECT_EQ("Wave ACM Encoder", encoder_.Encoder_Description());
  EXPECT_EQ("wav", encoder_.Encoder_Extension());
  EXPECT_TRUE(encoder_.WriteHeader());
  EXPECT_FALSE(encoder_.IsOpen());
}

// ---- the file layout -----------------------------------------------------------------------

TEST_F(EncoderWAVTest, OddFormatRecordGetsItsPadByteCountedInTheSizes) {
  // 18 bytes plus 3 extra give a record of odd length. RIFF chunks start at even offsets, so a pad
  // byte must follow it.
  auto format = WaveFormat::MakePcm(44100, 2, 16);
  format.formatTag = 0x11;
  format.extra = {0xAB, 0xCD, 0xEF}; // fmt chunk of 21 bytes
  const auto record = format.Serialize();
  // The record goes in as raw bytes and must come out whole at the stream, extra bytes included,
  // as the comparison with LastDestination shows.
  encoder_.SetFormat(record.data(), static_cast<std::int32_t>(record.size()), "odd", "Codec");
  EXPECT_EQ("Codec", encoder_.FormatTag());
  EXPECT_EQ("odd", encoder_.FormatID());
  ASSERT_EQ(EncoderWAV::ENC_OK, Open());
  EXPECT_EQ(format, acm_->LastDestination());
  const auto audio = test::SineBytes(1000, 2, 44100);
  ASSERT_EQ(EncoderWAV::ENC_OK, Encode(audio));
  ASSERT_EQ(EncoderWAV::ENC_OK, encoder_.Encoder_EncoderClose());

  const auto& file = File();
  // The 28 bytes of chunk heads and tags, the 21-byte record, its pad and 4000 bytes of audio make
  // 4050.
  ASSERT_EQ(21 + 1 + 28 + audio.size(), file.size());
  EXPECT_EQ(file.size() - 8, Le32(file, 4));
  // The chunk's own size leaves the pad out, while the RIFF size above counts it; a reader skips
  // the pad by rounding 21 up to 22.
  EXPECT_EQ(21u, Le32(file, 16));
  EXPECT_TRUE(std::equal(record.begin(), record.end(), file.begin() + 20));
  // The record starts at 20 and ends before 41, so the pad is at 41, the data tag at 42, its size
  // at 46 and the audio at 50. Without the pad all of these would be one byte too early.
  EXPECT_EQ(0, file[41]);
  EXPECT_EQ("data", Tag(file, 42));
  EXPECT_EQ(audio.size(), Le32(file, 46));
  EXPECT_TRUE(std::equal(audio.begin(), audio.end(), file.begin() + 50));
}

TEST_F(EncoderWAVTest, WithoutHeaderTheFileIsTheBareAudio) {
  // Must be set before the open, as the setter refuses while a take runs.
  encoder_.SetWriteHeader(false);
  ASSERT_EQ(EncoderWAV::ENC_OK, Open());
  const auto audio = test::SineBytes(5000, 2, 44100);
  ASSERT_EQ(EncoderWAV::ENC_OK, Encode(audio));
  ASSERT_EQ(EncoderWAV::ENC_OK, encoder_.Encoder_EncoderClose());
  // 20000 bytes in, 20000 bytes out: neither the open, the first block nor the close may add a
  // header.
  EXPECT_EQ(audio, File());
}

// ---- no sample lost ------------------------------------------------------------------------

TEST_F(EncoderWAVTest, RemainderOfBlockAlignedConversionIsKeptForTheNextBlock) {
  acm_->SetSourceBlock(1000); // a codec block spans 250 frames; 10240 is no multiple of it
  ASSERT_EQ(EncoderWAV::ENC_OK, Open());
  const auto audio = test::SineBytes(5 * kBlock / 4, 2, 44100);
  // Feeds 51200 bytes in five equal blocks. Each conversion takes whole thousands and leaves 240,
  // 480, 720, 960 and finally 200 bytes, each remainder going in front of the next block.
  for (int b = 0; b < 5; ++b) {
    const std::vector<std::uint8_t> block(audio.begin() + b * kBlock,
                                          audio.begin() + (b + 1) * kBlock);
    ASSERT_EQ(EncoderWAV::ENC_OK, Encode(block));
  }
  // Blocks 1 and 2 left 240 and 480 bytes; the third conversion saw 10240 + 480.
  EXPECT_THAT(acm_->Log(), Contains("convert 10720 4"));
  // The close has to convert the last 200 bytes itself, with a different flag value from the one
  // used for blocks; without that step they would be lost.
  ASSERT_EQ(EncoderWAV::ENC_OK, encoder_.Encoder_EncoderClose());
  EXPECT_THAT(acm_->Log(), Contains("convert 200 32")); // 51200 = 51 * 1000 + 200

  auto expected = audio;
  // 51000 bytes were converted while recording, and the final 200 fill one more codec block of
  // 1000, so 800 zeros follow the audio.
  expected.resize(52000, 0); // the last block padded by the codec
  EXPECT_EQ(expected, Audio());
  EXPECT_EQ(52000u, Le32(File(), 42));
}

TEST_F(EncoderWAVTest, BlockLongerThanOneSecondIsConvertedInPieces) {
  acm_->SetSourceBlock(1000);
  ASSERT_EQ(EncoderWAV::ENC_OK, Open());
  const auto audio = test::SineBytes(110250, 2, 44100); // 2.5 s: 441000 bytes
  // One call hands over more than the 176400 bytes the stream was prepared for, so the encoder
  // must loop and carry remainders between pieces just as it does between blocks.
  ASSERT_EQ(EncoderWAV::ENC_OK, Encode(audio));
  EXPECT_THAT(acm_->Log(), Contains("convert 176400 4"));
  ASSERT_EQ(EncoderWAV::ENC_OK, encoder_.Encoder_EncoderClose());
  // 441000 is a multiple of 1000, so no padding is added and the audio must match exactly.
  EXPECT_EQ(audio, Audio());
}

// ---- a file left behind mid-recording ------------------------------------------------------

TEST_F(EncoderWAVTest, HeaderSizesFollowTheAudioAboutOnceASecondAndTheCloseWritesTheSame) {
  ASSERT_EQ(EncoderWAV::ENC_OK, Open());
  const auto audio = test::SineBytes(44100 * 5 / 2, 2, 44100); // 2.5 s
  std::vector<std::uint32_t> announced; // the data size the file says it holds, block by block
  // 441000 bytes make 44 blocks, the last of them 680 bytes long.
  for (std::size_t at = 0; at < audio.size(); at += kBlock) {
    const auto end = std::min(audio.size(), at + kBlock);
    ASSERT_EQ(EncoderWAV::ENC_OK, Encode({audio.begin() + at, audio.begin() + end}));
    const auto& file = File();
    announced.push_back(Le32(file, 42));
    // What the header announces is always in the file, and never more than a second behind it.
    EXPECT_EQ("RIFF", Tag(file, 0));
    // The two sizes are refreshed together; if one were stale a reader would see a file that
    // contradicts itself.
    EXPECT_EQ(announced.back() + kHeader - 8, Le32(file, 4));
    EXPECT_LE(kHeader + announced.back(), file.size());
    // Bounds the loss after a crash: the header may lag behind the audio by one second plus the
    // block that was in progress.
    EXPECT_GE(announced.back() + 176400 + kBlock, end);
  }
  // The first block at once, so a crash in the first second leaves it readable; then 1 s, 2 s.
  EXPECT_EQ(static_cast<std::uint32_t>(kBlock), announced.front());
  // Three different sizes over 44 blocks show that the header is not rewritten for each block.
  EXPECT_EQ(3u, std::set<std::uint32_t>(announced.begin(), announced.end()).size());
  // Audio still went to the end of the file after each refresh: the finished file is exact.
  ASSERT_EQ(EncoderWAV::ENC_OK, encoder_.Encoder_EncoderClose());
  EXPECT_EQ(audio, Audio());
  EXPECT_EQ(audio.size(), Le32(File(), 42));
  EXPECT_EQ(audio.size() + kHeader - 8, Le32(File(), 4));
}

// A device or a pipe takes the file as a stream: a header of unknown sizes, then the audio as it
// comes, never a seek, a cut or a second header, and no 4 GB end.
TEST_F(EncoderWAVTest, ADeviceOrAPipeGetsAStreamOfUnknownSize) {
  files_->AddDevice("/dev/pipe");
  // Room for a single block, while about 26 follow: on an ordinary file the second would be
  // refused, so this shows that the limit does not apply to a stream.
  encoder_.SetFileSizeLimit(kHeader + kBlock);
  ASSERT_EQ(EncoderWAV::ENC_OK, encoder_.Encoder_EncoderInit(test::Pcm16(44100, 2), "/dev/pipe"));
  const auto audio = test::SineBytes(44100 * 3 / 2, 2, 44100);
  for (std::size_t at = 0; at < audio.size(); at += kBlock)
    ASSERT_EQ(EncoderWAV::ENC_OK,
              Encode({audio.begin() + at, audio.begin() + std::min(audio.size(), at + kBlock)}));
  ASSERT_EQ(EncoderWAV::ENC_OK, encoder_.Encoder_EncoderClose());
  const auto& stream = files_->Contents("/dev/pipe");
  // The length shows that exactly one header was sent, even after the close.
  ASSERT_EQ(stream.size(), kHeader + audio.size());
  EXPECT_EQ("RIFF", Tag(stream, 0));
  EXPECT_EQ(0xFFFFFFFFu, Le32(stream, 4));
  EXPECT_EQ("data", Tag(stream, kHeader - 8));
  EXPECT_EQ(0xFFFFFFFFu, Le32(stream, kHeader - 4));
  EXPECT_TRUE(std::equal(audio.begin(), audio.end(), stream.begin() + kHeader));
  // A pipe cannot go back, so neither the periodic header refresh nor the close may seek here.
  for (const auto& call : files_->Log())
    EXPECT_EQ(call.find("seek"), std::string::npos) << call;
}

// ---- failures while recording --------------------------------------------------------------

TEST_F(EncoderWAVTest, FailedConversionWritesNothingAndTheEncoderGoesOn) {
  ASSERT_EQ(EncoderWAV::ENC_OK, Open());
  // Each block makes one conversion here, so the second call is the one for the second block.
  acm_->FailAt(FakeAcm::Call::Convert, 2);
  const auto first = test::SineBytes(2560, 2, 44100);
  const auto second = test::SineBytes(2560, 2, 44100, 2560);
  ASSERT_EQ(EncoderWAV::ENC_OK, Encode(first));
  EXPECT_EQ(EncoderWAV::ENC_CONVERTFAILED, Encode(second));
  // Nothing of the failed block may be in the file, not even a part.
  EXPECT_EQ(kHeader + first.size(), File().size());
  EXPECT_TRUE(encoder_.IsOpen());
  // The same block is offered again, as the caller was told that 0 bytes were used. If the failed
  // attempt had kept its bytes as a remainder, they would now appear twice.
  ASSERT_EQ(EncoderWAV::ENC_OK, Encode(second));
  ASSERT_EQ(EncoderWAV::ENC_OK, encoder_.Encoder_EncoderClose());
  auto expected = first;
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(expected, Audio());
}

// The recording stops at the first write the disk does not take whole; the close then cuts a
// frame the disk took only part of, so the header and the data agree on whole frames.
TEST_F(EncoderWAVTest, ShortOrFailedWriteIsAWriteErrorAndTheFileEndsInWholeFrames) {
  struct Case {
    const char* name;
    void (*arrange)(platform::FakeFileSystem&);
    const char* reason;
  };
  // The fourth write is the second block: the header at init, the first block and its header
  // refresh come before it. In the other case 103 bytes of that block fit, 25 whole frames and 3
  // bytes.
  const Case cases[] = {
      {"write fails",
       [](platform::FakeFileSystem& f) { f.FailAt(platform::FakeFileSystem::Call::Write, 4); },
       "Input/output error"},
      {"disk fills inside a frame",
       [](platform::FakeFileSystem& f) { f.LimitBytes(kHeader + kBlock + 103); },
       "No space left on device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    files_ = std::make_shared<platform::FakeFileSystem>();
    c.arrange(*files_);
    EncoderWAV encoder(files_, acm_);
    ASSERT_EQ(EncoderWAV::ENC_OK, encoder.Encoder_EncoderInit(test::Pcm16(44100, 2), kName));
    const auto block = test::SineBytes(kBlock / 4, 2, 44100);
    std::int32_t used = 0;
    ASSERT_EQ(EncoderWAV::ENC_OK, encoder.Encoder_Encode(block.data(), kBlock, used));
    // The write error comes after the conversion has taken the block, so used is the full length
    // and a caller that offered the block again would double its audio.
    EXPECT_EQ(EncoderWAV::ENC_WRITEERROR, encoder.Encoder_Encode(block.data(), kBlock, used));
    EXPECT_EQ(kBlock, used);
    // A write error does not close the take; the caller still has to do that, and the close is
    // what repairs the file.
    EXPECT_TRUE(encoder.IsOpen());
    EXPECT_EQ(encoder.LastReason(), c.reason);
    // The count the status bar shows is what the file holds, a short write included.
    EXPECT_EQ(files_->Contents(kName).size(), encoder.FileBytes());
    EXPECT_EQ(EncoderWAV::ENC_OK, encoder.Encoder_EncoderClose());
    EXPECT_EQ(0, files_->OpenFiles());
    // The count belongs to the open take and drops to 0 with the close, so a caller that needs it
    // must read it before.
    EXPECT_EQ(0u, encoder.FileBytes());
    const auto& file = files_->Contents(kName);
    const std::uint32_t data = Le32(file, kHeader - 4);
    // In the second case 103 bytes are cut to 100, leaving 10340 bytes of audio; the sizes must
    // describe the file after the cut.
    EXPECT_EQ(data % 4, 0u);
    EXPECT_EQ(file.size(), kHeader + data);
    EXPECT_EQ(Le32(file, 4) + 8, file.size());
    EXPECT_TRUE(std::equal(block.begin(), block.end(), file.begin() + kHeader));
  }
}

TEST_F(EncoderWAVTest, UnreadableBlockIsRefusedWithoutTouchingTheFile) {
  ASSERT_EQ(EncoderWAV::ENC_OK, Open());
  // Starts at -1 to show that a refused block still sets the count.
  std::int32_t used = -1;
  EXPECT_EQ(EncoderWAV::ENC_CONVERTFAILED, encoder_.Encoder_Encode(nullptr, kBlock, used));
  EXPECT_EQ(0, used);
  const std::uint8_t byte = 0;
  // A negative length is refused although the pointer is valid.
  EXPECT_EQ(EncoderWAV::ENC_CONVERTFAILED, encoder_.Encoder_Encode(&byte, -1, used));
  // Still the bare header under the temporary name: a refused block does not count as the first
  // one and must not replace an old file.
  EXPECT_EQ(kHeader, files_->Contents(platform::FakeFileSystem::TemporaryFor(kName)).size());
}

// ---- the size a WAV file can describe ------------------------------------------------------

TEST_F(EncoderWAVTest, BlockThatWouldPassTheSizeLimitIsRefusedAndTheFileStaysValid) {
  // 30866 bytes. Three blocks bring the file to 30766, and a fourth would need 41006.
  encoder_.SetFileSizeLimit(kHeader + 3 * kBlock + 100);
  ASSERT_EQ(EncoderWAV::ENC_OK, Open());
  const auto block = test::SineBytes(kBlock / 4, 2, 44100);
  for (int b = 0; b < 3; ++b)
    ASSERT_EQ(EncoderWAV::ENC_OK, Encode(block));
  // The block is refused whole, not cut to the 100 bytes that would fit, so the caller knows that
  // none of it was recorded.
  EXPECT_EQ(EncoderWAV::ENC_SIZELIMIT, Encode(block));
  EXPECT_EQ(kHeader + 3 * kBlock, File().size());
  // A block that still fits is taken.
  EXPECT_EQ(EncoderWAV::ENC_OK,
            Encode(std::vector<std::uint8_t>(block.begin(), block.begin() + 100)));
  ASSERT_EQ(EncoderWAV::ENC_OK, encoder_.Encoder_EncoderClose());
  const auto& file = File();
  // The file ends exactly at the limit, so the limit itself is still an allowed size.
  ASSERT_EQ(kHeader + 3 * kBlock + 100, file.size());
  EXPECT_EQ(file.size() - 8, Le32(file, 4));
  EXPECT_EQ(3u * kBlock + 100, Le32(file, 42));
}

// The part limit a take sets and the size a WAV file can describe are told apart, whichever is
// the lower: the take goes on past the one, not the other.
TEST_F(EncoderWAVTest, ThePartLimitAndTheFileLimitRefuseEachWithItsOwnResult) {
  const std::uint64_t fileLimit = kHeader + 3 * kBlock + 100;
  // With a file limit of 30866, a lower or equal part limit is the one reported, so a tie goes to
  // the part limit. From one byte above, the file limit answers. The last value does not fit in 32
  // bits and must not wrap to a small one.
  const struct {
    std::uint64_t partLimit;
    std::int32_t refusal;
  } cases[] = {{fileLimit - 50, EncoderWAV::ENC_PARTLIMIT},
               {fileLimit, EncoderWAV::ENC_PARTLIMIT},
               {fileLimit + 1, EncoderWAV::ENC_SIZELIMIT},
               {6ull << 30, EncoderWAV::ENC_SIZELIMIT}};
  const auto block = test::SineBytes(kBlock / 4, 2, 44100);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.partLimit);
    encoder_.SetFileSizeLimit(fileLimit);
    encoder_.SetPartLimit(c.partLimit);
    ASSERT_EQ(EncoderWAV::ENC_OK, Open());
    // Three blocks make 30766 bytes, which is within even the lowest limit of 30816, so the
    // refusal falls on the fourth block in each case.
    for (int b = 0; b < 3; ++b)
      ASSERT_EQ(EncoderWAV::ENC_OK, Encode(block));
    EXPECT_EQ(c.refusal, Encode(block));
    ASSERT_EQ(EncoderWAV::ENC_OK, encoder_.Encoder_EncoderClose());
  }
}

TEST_F(EncoderWAVTest, SizeLimitLeavesRoomForTheRemainderTheCloseHandsOut) {
  // With codec blocks the size check has to count what is still waiting as well as what has been
  // written, rounded up to whole blocks.
  acm_->SetSourceBlock(1000);
  encoder_.SetFileSizeLimit(kHeader + 2000);
  ASSERT_EQ(EncoderWAV::ENC_OK, Open());
  const auto audio = test::SineBytes(400, 2, 44100); // 1600 bytes: one block and a remainder
  // 1000 bytes are written and 600 wait for the next block or the close.
  ASSERT_EQ(EncoderWAV::ENC_OK, Encode(audio));
  EXPECT_EQ(EncoderWAV::ENC_SIZELIMIT, Encode(audio)); // 3200 would need 4000 bytes
  // The refused block must leave the waiting 600 bytes alone; the close pads them to 1000, which
  // fills the limit exactly.
  ASSERT_EQ(EncoderWAV::ENC_OK, encoder_.Encoder_EncoderClose());
  EXPECT_EQ(kHeader + 2000, File().size());
  EXPECT_EQ(2000u, Le32(File(), 42));
}

// ---- a close that fails is reported -------------------------------------------------------

TEST_F(EncoderWAVTest, CloseReportsTheFirstStepThatFailedAndStillFinishes) {
  struct Case {
    const char* name;
    void (*arrange)(FakeAcm&, platform::FakeFileSystem&);
    std::int32_t expected;
    // Needed for the case where the last header write fails, since the sizes on disk are then
    // older than the audio.
    std::uint32_t announced; // the audio the header says the file holds; 0 for all it holds
  };
  // Writes: the header of no audio, the block, its header, the rest at the close, the header.
  const Case cases[] = {
      {"the rest is not converted",
       [](FakeAcm& a, platform::FakeFileSystem&) { a.FailAt(FakeAcm::Call::Convert, 2); },
       EncoderWAV::ENC_CONVERTFAILED, 0},
      {"the rest is not written",
       [](FakeAcm&, platform::FakeFileSystem& f) {
         f.FailAt(platform::FakeFileSystem::Call::Write, 4);
       },
       EncoderWAV::ENC_WRITEERROR, 0},
      {"the header is not written",
       [](FakeAcm&, platform::FakeFileSystem& f) {
         f.FailAt(platform::FakeFileSystem::Call::Write, 5);
       },
       EncoderWAV::ENC_WRITEERROR, 10000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto files = std::make_shared<platform::FakeFileSystem>();
    auto acm = std::make_shared<FakeAcm>();
    // Of 10240 bytes the first block writes 10000 and leaves 240, so the close has both a
    // conversion and a write of its own that can fail.
    acm->SetSourceBlock(1000); // leaves a remainder for the close
    c.arrange(*acm, *files);
    EncoderWAV encoder(files, acm);
    ASSERT_EQ(EncoderWAV::ENC_OK, encoder.Encoder_EncoderInit(test::Pcm16(44100, 2), kName));
    const auto block = test::SineBytes(kBlock / 4, 2, 44100);
    std::int32_t used = 0;
    ASSERT_EQ(EncoderWAV::ENC_OK, encoder.Encoder_Encode(block.data(), kBlock, used));
    // The first failure decides the result, but the later steps still run: the file and the stream
    // are released in each case.
    EXPECT_EQ(c.expected, encoder.Encoder_EncoderClose());
    EXPECT_FALSE(encoder.IsOpen());
    EXPECT_EQ(0, files->OpenFiles());
    EXPECT_EQ(0, acm->OpenStreams());
    const auto& file = files->Contents(kName);
    // What was converted before stays, under a header that describes it, or (when the last
    // header failed) its first block.
    ASSERT_GE(file.size(), kHeader + 10000);
    EXPECT_EQ("RIFF", Tag(file, 0));
    // When the rest is lost, the close still writes a header for the 10000 bytes there are. When
    // that header is what fails, the one from the first block stays and says 10000, although the
    // file holds more.
    EXPECT_EQ(c.announced > 0 ? c.announced : file.size() - kHeader, Le32(file, 42));
  }
}

// ---- choosing the format -------------------------------------------------------------------

class SelectFormatTest : public EncoderWAVTest {
protected:
  // chosen_ has a chooser and the inherited encoder_ has none, so both ways can be tested side by
  // side on the same fakes.
  std::shared_ptr<platform::FakeFormatChooser> chooser_ =
      std::make_shared<platform::FakeFormatChooser>();
  EncoderWAV chosen_{files_, acm_, chooser_};
};

TEST_F(SelectFormatTest, ChoiceBecomesTheFormatWithTheChoosersTexts) {
  WaveFormat ima;
  ima.formatTag = 0x11;
  ima.channels = 1;
  ima.samplesPerSec = 22050;
  ima.avgBytesPerSec = 11100;
  ima.blockAlign = 512;
  ima.bitsPerSample = 4;
  ima.extra = {0xF9, 0x03};
  chooser_->AnswerWith({"IMA ADPCM", "22.05 kHz 4 Bit Mono", ima});
  // The rate and channels describe the source: they become the 16-bit PCM format the chooser is
  // asked to list conversions for, not the output format.
  EXPECT_EQ(EncoderWAV::ENC_OK, chosen_.SelectFormat(22050, 1, 0x1234, "Select WAV output format"));

  ASSERT_EQ(1u, chooser_->Requests().size());
  const auto& request = chooser_->Requests()[0];
  EXPECT_EQ(0x1234u, request.owner);
  EXPECT_EQ("Select WAV output format", request.title);
  EXPECT_EQ(WaveFormat::MakePcm(22050, 1, 16), request.enumFormat);
  EXPECT_EQ("IMA ADPCM", chosen_.FormatTag());
  EXPECT_EQ("22.05 kHz 4 Bit Mono", chosen_.FormatID());
  // Compared as bytes, since this record is what goes into the file's fmt chunk.
  EXPECT_EQ(ima.Serialize(), chosen_.FormatRecord()); // 18 + 2 bytes

  ASSERT_EQ(EncoderWAV::ENC_OK, chosen_.Encoder_EncoderInit(test::Pcm16(22050, 1), kName));
  EXPECT_EQ(ima, acm_->LastDestination());
  // Mono 16-bit has 2 bytes a frame, so 2000 frames are the 4000 bytes passed below.
  const auto block = test::SineBytes(2000, 1, 22050);
  std::int32_t used = 0;
  ASSERT_EQ(EncoderWAV::ENC_OK, chosen_.Encoder_Encode(block.data(), 4000, used));
  ASSERT_EQ(EncoderWAV::ENC_OK, chosen_.Encoder_EncoderClose());
  // The 20-byte record is even and needs no pad, so the data tag follows directly at 12 + 8 + 20 =
  // 40.
  EXPECT_EQ(20u, Le32(File(), 16));
  EXPECT_EQ("data", Tag(File(), 40));
}

TEST_F(SelectFormatTest, CancelOrNoChooserChangesNothing) {
  const auto before = chosen_.FormatRecord();
  chooser_->AnswerCancel();
  EXPECT_EQ(EncoderWAV::ENC_CANCELLED, chosen_.SelectFormat(44100, 2, 0, "t"));
  // Without a chooser the answer is the same as for a cancelled dialog, so callers need just one
  // path for both.
  EXPECT_EQ(EncoderWAV::ENC_CANCELLED, encoder_.SelectFormat(44100, 2, 0, "t"));
  // Both encoders started from the same default, so one saved record serves for the two.
  for (const EncoderWAV* e : {&chosen_, &encoder_}) {
    EXPECT_EQ(before, e->FormatRecord());
    EXPECT_EQ("PCM", e->FormatTag());
    EXPECT_EQ("44.1 kHz 16 Bit Stereo", e->FormatID());
  }
}

TEST_F(SelectFormatTest, PcmChoiceKeepsTheEighteenByteRecord) {
  chooser_->AnswerWith({"PCM", "8 kHz 8 Bit Mono", WaveFormat::MakePcm(8000, 1, 8)});
  ASSERT_EQ(EncoderWAV::ENC_OK, chosen_.SelectFormat(8000, 1, 0, "t"));
  // The record keeps its extra-size field even though PCM has no extra bytes; kHeader depends on
  // this length.
  EXPECT_EQ(18u, chosen_.FormatRecord().size());
}

TEST_F(EncoderWAVTest, SetPCMFormatComposesTheMissingTexts) {
  // An empty text is composed and a given one is kept. The composed id holds the rate in thousands
  // with at most one decimal and no trailing zero, so 11025 gives 11.025, then 11.0, then "11".
  struct Case {
    std::int32_t rate;
    std::int16_t channels;
    const char* id;
    const char* tag;
    const char* expectedId;
    const char* expectedTag;
  };
  const Case cases[] = {
      {44100, 2, "", "", "44.1 16 Bit stereo", "PCM"},
      {11025, 1, "", "", "11 16 Bit mono", "PCM"},
      {8000, 1, "", "", "8 16 Bit mono", "PCM"},
      {22050, 2, "", "", "22 16 Bit stereo", "PCM"}, // 22.05 ties to even
      {22150, 1, "", "", "22.2 16 Bit mono", "PCM"}, // 22.15 ties to even
      {48000, 2, "own id", "own tag", "own id", "own tag"},
      // Past two channels the record is extensible, of the usual speakers.
      {48000, 4, "", "", "48 16 Bit 4 Channels", "PCM"},
  };
  for (const auto& c : cases) {
    encoder_.SetPCMFormat(c.rate, c.channels, c.id, c.tag);
    EXPECT_EQ(c.expectedId, encoder_.FormatID()) << c.rate;
    EXPECT_EQ(c.expectedTag, encoder_.FormatTag()) << c.rate;
    // The texts do not affect the record: it follows from the rate and channel count alone, with
    // 16-bit samples.
    EXPECT_EQ(WavSampleRecord::Make(SampleFormat::S16, static_cast<std::uint32_t>(c.rate),
                                    static_cast<std::uint16_t>(c.channels))
                  .Serialize(),
              encoder_.FormatRecord());
  }
  // Comes after the four-channel case on purpose of the check: going back to stereo must give the
  // plain 18-byte record with nothing of the extensible one left over.
  encoder_.SetPCMFormat(44100, 2, "", "");
  EXPECT_EQ(WaveFormat::MakePcm(44100, 2, 16).Serialize(), encoder_.FormatRecord());
}

TEST(TrimAtNullTest, CutsAtTheFirstNul) {
  // The length is passed explicitly because a string built from the bare literal would already end
  // at the NUL and leave nothing to trim.
  EXPECT_EQ("PCM", EncoderWAV::TrimAtNull(std::string("PCM\0junk", 8)));
  EXPECT_EQ("", EncoderWAV::TrimAtNull(std::string("\0", 1)));
  EXPECT_EQ("whole", EncoderWAV::TrimAtNull("whole"));
}

} // namespace
} // namespace corbelle
