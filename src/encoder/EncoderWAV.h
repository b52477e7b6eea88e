#pragma once

#include "common/SampleFormat.h"
#include "common/WaveFormat.h"
#include "encoder/DepthConverter.h"
#include "encoder/OutputChoice.h"
#include "encoder/TakeEncoder.h"
#include "platform/codecs/acm/Acm.h"
#include "platform/codecs/acm/FormatChooser.h"
#include "platform/system/file/FileSystem.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corbelle {

// Writes the recording as a WAV file: every block (16-bit PCM, or a wide take's 32-bit float) is
// brought to the file's depth (DepthConverter) where the output is a sample format at the take's
// rate and channels (PCM 16, 24, 32 bits, IEEE float), or else reduced to 16-bit PCM, and goes
// through a conversion stream into the output format (a copy for the sample formats) to be
// appended to the file. The RIFF header is written at the open
// with no audio, and its sizes are brought up to date after the first block, after about every
// second of audio and at the close, so a file left behind by a crash or a power loss reads as
// holding what was written up to then. Markers go into `cue ` and `LIST`/`adtl` chunks after the
// data (see WavMarkerChunks), written with the header's refresh, which comes after every block
// once the file has a marker, and at the close. A device or a pipe, which
// cannot be written over, gets the header of a stream of unknown size (both sizes 0xFFFFFFFF),
// which readers read to its end.
class EncoderWAV : public TakeEncoder, public OutputChoice {
public:
  // The largest file a RIFF header can describe with its 32-bit sizes, less one byte.
  static constexpr std::uint64_t kMaxFileSize = 0xFFFFFFFFull;

  EncoderWAV(std::shared_ptr<platform::FileSystem> files, std::shared_ptr<platform::Acm> acm);
  // A chooser for SelectFormat; without one SelectFormat cancels.
  EncoderWAV(std::shared_ptr<platform::FileSystem> files, std::shared_ptr<platform::Acm> acm,
             std::shared_ptr<platform::FormatChooser> chooser);
  ~EncoderWAV() override;
  EncoderWAV(const EncoderWAV&) = delete;
  EncoderWAV& operator=(const EncoderWAV&) = delete;

  // Opens the file for input of that format, 16-bit PCM or 32-bit float (TakeFormat::Blocks);
  // the output format is the chosen one.
  // The file is held against every other Corbelle program until the close (see FileSystem): one
  // that another holds is refused with ENC_NOFILE and left as it is. The new file takes the
  // name's place at the first block, header and block written; one whose header cannot be
  // written is given up (ENC_WRITEERROR), so a full disk leaves the name as it was.
  std::int32_t Encoder_EncoderInit(const WaveFormat& input, const std::string& name) override;
  std::int32_t Encoder_EncoderInitIn(const WaveFormat& input, const std::string& name,
                                     std::unique_ptr<platform::File> file) override;
  std::int32_t Encoder_Encode(const void* data, std::int32_t length, std::int32_t& used) override;
  // ENC_OK when the file is complete; ENC_CONVERTFAILED when the rest could not be converted,
  // ENC_WRITEERROR when the rest, the header or the close did not reach the disk. The encoder is
  // closed in every case. A block the disk took only part of is cut off, so the data is whole
  // blocks of the output format (whole frames for PCM) and the header says as much.
  std::int32_t Encoder_EncoderClose() override;
  // Finishes the file as far as whole output blocks go and goes on in a new one with the same
  // stream: what the codec still holds of a block starts the new file, so the files joined are
  // the one recording. When the new file cannot be made or begun the encoder is closed.
  std::int32_t Encoder_ContinueIn(const std::string& name) override;
  // The system's reason for the last failure to open or write the file ("No space left on
  // device", or that another Corbelle program holds it); "" when the last failure had none.
  const std::string& LastReason() const override { return lastReason_; }
  std::int32_t Encoder_EncoderMetrics(std::int32_t which) const;
  std::string Encoder_Description() const override { return "Wave ACM Encoder"; }
  std::string Encoder_Extension() const override { return "wav"; }

  bool WriteHeader() const { return writeHeader_; }
  // Raises error 90 while a file is open.
  void SetWriteHeader(bool value);

  // The depth the next takes were captured at; a take of float blocks not told is taken as float.
  void CapturedFormat(SampleFormat captured) override { captured_ = captured; }
  // The output format's sample format, 24 bits carried in 4 bytes; 16-bit for the codecs.
  SampleFormat TakeSampleFormat() const override;

  void SetFormat(const void* record, std::int32_t length, const std::string& id,
                 const std::string& tag) override;
  // The modal chooser, listing what 16-bit PCM of rate and channels converts into; ENC_CANCELLED
  // leaves the format as it was.
  std::int32_t SelectFormat(std::int32_t rate, std::int16_t channels, std::uintptr_t owner,
                            const std::string& title) override;
  std::string FollowCapture(std::int32_t rate, std::int16_t channels) override;
  // "" when the output format can be made from capture; otherwise a sentence that says so, for
  // the warning of a refused start.
  std::string Misfit(const WaveFormat& capture) const override;
  // 16-bit PCM of rate and channels (WAVE_FORMAT_EXTENSIBLE past two); an empty id or tag is
  // composed ("44.1 16 Bit stereo", "44.1 16 Bit 4 Channels", "PCM").
  void SetPCMFormat(std::int32_t rate, std::int16_t channels, const std::string& id,
                    const std::string& tag) override;
  // The text up to its first NUL, or all of it.
  static std::string TrimAtNull(const std::string& text);
  // The output format record as it will be written: lngFormatLen bytes.
  std::vector<std::uint8_t> FormatRecord() const override {
    return {btFormat_.begin(), btFormat_.begin() + lngFormatLen_};
  }
  std::string FormatTag() const override { return formatTag_; }
  std::string FormatID() const override { return formatId_; }

  bool IsOpen() const override { return file_ != nullptr; }
  // What the open file holds so far, header space included; the status bar shows it without
  // asking the file system.
  std::uint64_t FileBytes() const override { return IsOpen() ? fileBytes_ : 0; }
  std::uint64_t LastFileBytes() const override { return lastFileBytes_; }

  // The marker's frame is the output's where its rate differs from the input's; a stream that
  // cannot be written over keeps none.
  void AddMarker(const Marker& marker) override;

  // The largest file this encoder writes (kMaxFileSize); smaller limits let tests reach it.
  void SetFileSizeLimit(std::uint64_t bytes) { sizeLimit_ = bytes; }
  // A lower limit for the files opened from now on (0 = none); a block that would pass it is
  // refused with ENC_PARTLIMIT, one that would pass the file limit with ENC_SIZELIMIT.
  void SetPartLimit(std::uint64_t bytes) override { partLimit_ = bytes; }
  // The header and what the output format's stream may make of one block, by the bound the size
  // limits go by; with the rest of a codec block a split file may begin with.
  std::uint64_t SmallestFile(const std::string& name, const WaveFormat& input,
                             std::uint64_t blockBytes) const override;

private:
  // The stream that makes the output from a take's input: its source and destination records,
  // and the depth the take's samples are brought to for it.
  struct StreamPlan {
    WaveFormat source;
    WaveFormat destination;
    SampleFormat depth;
  };
  static StreamPlan Plan(const WaveFormat& input, const WaveFormat& output);
  // S16 or F32 for the blocks an input record describes; nothing for any other.
  static std::optional<SampleFormat> BlockFormat(const WaveFormat& input);
  std::optional<WaveFormat> OutputFormat() const;
  std::int32_t Open(const WaveFormat& input, const std::string& name,
                    std::unique_ptr<platform::File> given);
  std::int32_t OpenStream(const WaveFormat& destination);
  // The input bytes of that many bytes the stream was given.
  std::int32_t InputBytes(std::int32_t streamBytes) const;
  std::int32_t OpenFile(const std::string& name, std::unique_ptr<platform::File> given = nullptr);
  std::int32_t FinishFile();
  std::uint64_t Limit() const;
  void ReleaseStream();
  std::int64_t HeaderBytes() const;
  std::int32_t LimitPassed(std::uint64_t sourceBytes);
  std::int32_t ConvertPiece(std::uint32_t freshBytes);
  std::int32_t WriteOutput(std::uint32_t count);
  std::int32_t Flush();
  std::int32_t RefreshHeader();
  bool WriteWavHeader(std::int64_t size, std::int64_t tail = 0);
  bool WriteStreamHeader();
  bool WriteHeaderBytes(std::int64_t riffSize, std::int64_t dataSize);
  std::int64_t WriteMarkers(std::int64_t dataEnd);
  std::int64_t CutToWholeBlocks();

  std::shared_ptr<platform::FileSystem> files_;
  std::shared_ptr<platform::Acm> acm_;
  std::shared_ptr<platform::FormatChooser> chooser_;

  WaveFormat wfxIn_;
  // What the stream converts from: the input at the file's depth, or as 16-bit PCM.
  WaveFormat streamIn_;
  std::optional<DepthConverter> depth_;
  std::vector<std::uint8_t> converted_;
  std::optional<SampleFormat> captured_;
  std::vector<std::uint8_t> btFormat_;
  std::int32_t lngFormatLen_ = 0;
  std::string formatId_;
  std::string formatTag_;
  // The capture the output format was chosen or made for.
  WaveFormat madeFor_ = WaveFormat::MakePcm(44100, 2, 16);

  std::vector<std::uint8_t> btSrc_;
  std::vector<std::uint8_t> btDst_;
  std::uint32_t lngSrcSize_ = 0;
  std::uint32_t lngDstSize_ = 0;
  std::uint16_t outputAlign_ = 1; // bytes of one output block (one frame for PCM)
  // Source bytes at the start of btSrc_ that the block-aligned conversion left for the next block.
  std::uint32_t pending_ = 0;
  platform::AcmStreamHeader hdrStream_;
  std::unique_ptr<platform::AcmStream> stream_;

  std::unique_ptr<platform::FileReplacement> output_;
  std::unique_ptr<platform::File> file_;
  std::string fileName_;
  // Bytes the file holds when every write so far was whole: header space and converted audio.
  std::uint64_t fileBytes_ = 0;
  std::uint64_t lastFileBytes_ = 0;
  std::uint64_t sizeLimit_ = kMaxFileSize;
  std::uint64_t partLimit_ = 0;
  // Source bytes taken since the header's sizes were last written, and whether they have been
  // since the file's first block.
  std::uint64_t sinceRefresh_ = 0;
  bool announced_ = false;
  // The open file's markers, and whether their chunks were written past the audio's end.
  std::vector<Marker> markers_;
  bool markersWritten_ = false;
  bool writeHeader_ = true;
  std::string lastReason_;
};

} // namespace corbelle
