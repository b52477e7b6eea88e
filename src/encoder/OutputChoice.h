#pragma once

#include "common/SampleFormat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace corbelle {

// What a front end chooses and shows of the output side: the file type's extension and
// description, the output format and its chooser, and the size of the file being written. Opening,
// writing and closing the file belong to the recording controller and are not reached through here.
class OutputChoice {
public:
  virtual ~OutputChoice() = default;

  virtual std::string Encoder_Description() const = 0;
  virtual std::string Encoder_Extension() const = 0;
  // The modal chooser, listing what 16-bit PCM of rate and channels converts into; a cancel
  // leaves the format as it was.
  virtual std::int32_t SelectFormat(std::int32_t rate, std::int16_t channels, std::uintptr_t owner,
                                    const std::string& title) = 0;
  // The output format made for the capture of the next recording, 16-bit PCM of rate and
  // channels, where its codec has a format for it (see FormatFollower); "" then, or else why not
  // in a few words for the format box ("cannot be made from 12.345 kHz Stereo"). The format stays.
  virtual std::string FollowCapture(std::int32_t rate, std::int16_t channels) = 0;
  virtual std::string FormatTag() const = 0;
  virtual std::string FormatID() const = 0;
  // The output format record and its texts as the chooser left them, and set back as they were
  // (a remembered choice); a PCM format of rate and channels composes its texts when they are "".
  virtual std::vector<std::uint8_t> FormatRecord() const = 0;
  virtual void SetFormat(const void* record, std::int32_t length, const std::string& id,
                         const std::string& tag) = 0;
  virtual void SetPCMFormat(std::int32_t rate, std::int16_t channels, const std::string& id,
                            const std::string& tag) = 0;
  // The sample format a take into the chosen output is captured and carried in: 16-bit for
  // 16-bit PCM, the codecs and FLAC at 16 bits; 24-bit for PCM 24 and FLAC 24; 32-bit integers
  // for PCM 32; 32-bit float for IEEE float and the lossy types.
  virtual SampleFormat TakeSampleFormat() const { return SampleFormat::S16; }
  // What the open file holds so far, header space included; 0 while no file is open.
  virtual std::uint64_t FileBytes() const = 0;

  // The format box's text, tag and description: "PCM - 44.1 kHz 16 Bit Stereo".
  std::string FormatText() const { return FormatTag() + " - " + FormatID(); }

protected:
  OutputChoice() = default;
  OutputChoice(const OutputChoice&) = default;
  OutputChoice& operator=(const OutputChoice&) = default;
};

} // namespace corbelle
