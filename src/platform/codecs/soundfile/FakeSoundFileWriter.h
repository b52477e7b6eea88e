#pragma once

#include "platform/codecs/soundfile/SoundFileWriter.h"

#include <vector>

namespace corbelle::platform {

// Keeps the frames as they were given and writes their bytes to the file, so a failing fake file
// fails the writer as it fails the real one; remembers the last setup. Like a codec it may hold
// frames back and write them only once it has a block of them, or at the close.
class FakeSoundFileWriter final : public SoundFileWriter {
public:
  Status Open(std::unique_ptr<File> file, const SoundFileSetup& setup) override;
  Status Write(const std::int16_t* frames, std::int64_t count) override;
  // Kept apart from the 16-bit samples, and their bytes written at once.
  Status Write(const std::int32_t* frames, std::int64_t count) override;
  Status Write(const float* frames, std::int64_t count) override;
  void SetDate(const std::string& date) override {
    if (samples_.empty()) setup_.tags.date = date;
  }
  std::uint64_t Bytes() const override { return bytes_; }
  std::int64_t FramesHeldAtMost() const override { return holdFrames_; }
  std::optional<std::int64_t> FramesHeld() const override;
  Status Close() override;
  bool IsOpen() const override { return file_ != nullptr; }
  std::string Error() const override { return error_; }

  // A setup Open refuses with kNotPossible, as a codec missing at run time would be.
  void RefuseOpen(bool refuse) { refuseOpen_ = refuse; }
  // The frames' bytes reach the file in blocks of that many frames (0: as they come).
  void HoldFrames(std::int64_t frames) { holdFrames_ = frames; }
  const SoundFileSetup& Setup() const { return setup_; }
  const std::vector<std::int16_t>& Samples() const { return samples_; }
  const std::vector<std::int32_t>& Integers() const { return integers_; }
  const std::vector<float>& Floats() const { return floats_; }
  int Closes() const { return closes_; }

private:
  Status WriteOut(std::size_t values);
  Status WriteBytes(const void* data, std::int64_t size);

  std::unique_ptr<File> file_;
  SoundFileSetup setup_;
  std::vector<std::int16_t> samples_;
  std::vector<std::int32_t> integers_;
  std::vector<float> floats_;
  std::uint64_t bytes_ = 0;
  std::string error_;
  std::size_t writtenValues_ = 0; // of samples_, in the file
  std::int64_t holdFrames_ = 0;
  bool refuseOpen_ = false;
  int closes_ = 0;
};

} // namespace corbelle::platform
