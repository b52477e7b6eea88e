#pragma once

#include "common/Marker.h"
#include "platform/system/file/File.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace corbelle::platform {

// The compressed file types a take can be written as, besides WAV.
enum class SoundFileType { Flac, Vorbis, Opus, Mp3 };

// What players show of a take: its title, its start as ISO 8601, the program that wrote it.
struct SoundFileTags {
  std::string title;
  std::string date;
  std::string encoder;
};

// One file's stream at rate and channels. The setting is the type's own choice: the FLAC
// compression level (0..8), the Vorbis quality (0..10), the Opus and MP3 bit rate in kbit/s.
struct SoundFileSetup {
  SoundFileType type = SoundFileType::Flac;
  std::uint32_t rate = 0;
  std::uint16_t channels = 0;
  std::int32_t setting = 0;
  SoundFileTags tags;
  // The bytes a writer reserves at the file's start for its markers (see AddMarker); 0 keeps
  // none in the file.
  std::size_t markerRoom = 0;
  // The bits of each sample in a FLAC file: 16 or 24. The lossy codecs work in float and have
  // no depth of their own.
  std::uint16_t bits = 16;
};

// Writes one sound file after another: Open, any number of Write, Close. Every byte goes
// through the File it is given, so its failures are the file's; what is written reaches the
// file as the codec hands it out (FLAC frames, Ogg pages at least every half second, MP3
// frames), so a file cut off by a crash decodes up to about then.
class SoundFileWriter {
public:
  enum Status : std::int32_t {
    kOk = 0,
    kNotPossible = 1, // the type has no stream for that rate, channels or setting
    kWriteError = 2,  // the file took less than it was given
  };

  virtual ~SoundFileWriter() = default;

  // Begins the stream in file, which the writer keeps until Close; the tags are written first,
  // with the first frames (or at a close before any).
  virtual Status Open(std::unique_ptr<File> file, const SoundFileSetup& setup) = 0;
  // The date tag instead of the setup's, until the first frames are written: the moment the
  // first of them was captured.
  virtual void SetDate(const std::string& date) = 0;
  // A marker at a frame of this file (from its first frame on): kept in the file as the type's
  // readers know markers, in the room the writer reserved at its start, from the next write or
  // the close on. A type or a stream that cannot keep them ignores them; so does a writer whose
  // room is full.
  virtual void AddMarker(const Marker& /*marker*/) {}
  // Appends frames (interleaved); kWriteError once the file has refused a byte. Every type
  // takes 16-bit samples (a FLAC file of 24 bits gets each one as the same level, exactly).
  virtual Status Write(const std::int16_t* frames, std::int64_t count) = 0;
  // The same of integers of the setup's bits, each the value itself (a 24-bit -1 is -1): what a
  // FLAC file holds, sample for sample. A type that holds no integers refuses with kNotPossible.
  virtual Status Write(const std::int32_t* /*frames*/, std::int64_t /*count*/) {
    return kNotPossible;
  }
  // The same of float samples at full scale +-1.0, what the lossy codecs are fed from a wide
  // take: what goes past full scale goes to the codec as it is, never wrapped round.
  virtual Status Write(const float* frames, std::int64_t count) = 0;
  // The bytes the file holds so far; after Close, those it was closed with.
  virtual std::uint64_t Bytes() const = 0;
  // At most this many of the frames given since Open are not yet in Bytes(): the codec's block,
  // the frames an Ogg page gathers, the MP3 encoder's look-ahead. Close writes them out.
  virtual std::int64_t FramesHeldAtMost() const = 0;
  // Those of them not in Bytes() now, where the writer counts them (FLAC's block as it fills).
  virtual std::optional<std::int64_t> FramesHeld() const { return std::nullopt; }
  // Ends the stream, brings the header up to date and closes the file; nothing when not open.
  virtual Status Close() = 0;
  virtual bool IsOpen() const = 0;
  // The system's reason the file gave for the write it refused ("No space left on device"), kept
  // past the close; "" when none was refused since Open.
  virtual std::string Error() const = 0;
};

} // namespace corbelle::platform
