#pragma once

#include "common/Marker.h"
#include "common/SampleFormat.h"
#include "common/WaveFormat.h"
#include "platform/system/file/File.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace corbelle {

// What the recording controller asks of the encoder of a take, whatever the file type: open the
// file for 16-bit PCM of the capture, append blocks, finish it. The results are the WAV
// encoder's numbers, which every encoder answers with.
class TakeEncoder {
public:
  enum Result : std::int32_t {
    ENC_OK = 0,
    ENC_NOFILE = 2,
    ENC_INITFAILED = 7,
    ENC_CONVERTFAILED = 9,
    ENC_WRITEERROR = 10,
    ENC_CANCELLED = 11,
    ENC_SIZELIMIT = 12, // the data would pass what the file type can describe (WAV's 4 GB)
    ENC_PARTLIMIT = 13  // the data would pass the limit of SetPartLimit, the lower of the two
  };

  virtual ~TakeEncoder() = default;

  // Opens the take's file for 16-bit PCM of the capture. The file of that name stays as it is
  // until the take's first block is written, which puts the new file in its place (see
  // platform::FileReplacement); a take closed before that leaves the name as it was.
  virtual std::int32_t Encoder_EncoderInit(const WaveFormat& input, const std::string& name) = 0;
  // The same in a file opened for it already (a tool's temporary file), written in place; the
  // name gives its type and title. Without a file, Encoder_EncoderInit.
  virtual std::int32_t Encoder_EncoderInitIn(const WaveFormat& input, const std::string& name,
                                             std::unique_ptr<platform::File> file) = 0;
  virtual std::int32_t Encoder_Encode(const void* data, std::int32_t length,
                                      std::int32_t& used) = 0;
  // ENC_OK when the file is complete; the encoder is closed in every case.
  virtual std::int32_t Encoder_EncoderClose() = 0;
  // Finishes the file and goes on with the same input in a new one: for a split take. The files
  // joined hold every sample once. When the new file cannot be begun the encoder is closed.
  virtual std::int32_t Encoder_ContinueIn(const std::string& name) = 0;
  virtual bool IsOpen() const = 0;
  // What the open file holds so far; 0 when none is open.
  virtual std::uint64_t FileBytes() const = 0;
  // What the file last finished holds, as it was closed (the codec's rest written, a block cut
  // short cut off); 0 before the first.
  virtual std::uint64_t LastFileBytes() const = 0;
  // The files opened from now on are refused blocks (ENC_PARTLIMIT) that would make them larger
  // than that (0 = no limit of this kind); a compressed type goes by a forecast of its size, and
  // takes the part of the block that fits (used, in whole frames) before it refuses the rest.
  virtual void SetPartLimit(std::uint64_t) {}
  // The moment the first frame of the next block given was captured: the date of a file that
  // begins with it, for the types that carry one. Without it a file is dated when its first
  // block comes.
  virtual void CapturedAt(std::chrono::system_clock::time_point) {}
  // A marker at a frame of the file now open, counted in the input's frames from the file's
  // first: kept in the file in the form its type's readers know, where the type has one, from
  // the next refresh of its header or its close on. Ignored when no file is open.
  virtual void AddMarker(const Marker& /*marker*/) {}
  // Whether that limit is the take's own size, which no file may pass: a compressed type then
  // holds a file's first block to its forecast too, where a split's first block always goes in.
  virtual void LimitEndsTake(bool) {}
  // The fewest bytes a file of the name's type needs for one block of that many bytes of input
  // (16-bit PCM), header included: a part limit below it refuses every file's first block. 0 when
  // a file of the type takes its first block whatever its size (the compressed types).
  virtual std::uint64_t SmallestFile(const std::string& /*name*/, const WaveFormat& /*input*/,
                                     std::uint64_t /*blockBytes*/) const {
    return 0;
  }
  // The depth the take's blocks were captured at, for the encoders opened from now on. A wide
  // take's blocks come as 32-bit float (TakeFormat::Blocks); a file of fewer bits than the take
  // was captured at is reached with TPDF dither, one of as many bits takes the samples rounded
  // as they are (a 24-bit take into a 24-bit file comes back sample for sample).
  virtual void CapturedFormat(SampleFormat /*captured*/) {}
  // The system's reason for the last failure to open or write the file ("No space left on
  // device", or that another Corbelle program holds it); "" when the last failure had none.
  virtual const std::string& LastReason() const = 0;
  // "" when the output can be made from capture; otherwise a sentence that says so, for the
  // warning of a refused start.
  virtual std::string Misfit(const WaveFormat& capture) const = 0;

protected:
  TakeEncoder() = default;
  TakeEncoder(const TakeEncoder&) = default;
  TakeEncoder& operator=(const TakeEncoder&) = default;
};

} // namespace corbelle
