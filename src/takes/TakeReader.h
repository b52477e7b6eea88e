#pragma once

#include "platform/codecs/decoder/SoundDecoder.h"
#include "takes/Take.h"

#include <memory>
#include <span>
#include <string>

namespace corbelle {

// A take's parts read one after the other as one sound, as float frames from any frame on.
class TakeReader {
public:
  TakeReader(platform::SoundDecoder& decoder, const Take& take);

  // Reads on from that frame of the whole take; false, with the reason, where it cannot.
  bool Seek(std::int64_t frame, std::string& reason);
  // Fills whole frames of out; fewer at the end of the last part (or where a part fails).
  std::size_t Read(std::span<float> out);

private:
  bool OpenPart(std::size_t part, std::string& reason);

  platform::SoundDecoder& decoder_;
  Take take_;
  std::size_t part_ = 0;
  std::unique_ptr<platform::SoundReader> reader_;
};

} // namespace corbelle
