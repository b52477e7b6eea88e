#pragma once

#include "capture/RecorderFakes.h"
#include "engine/RecordingEngine.h"
#include "platform/codecs/acm/Acm.h"
#include "platform/codecs/soundfile/SoundFileWriter.h"
#include "platform/system/file/FakeFileSystem.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace corbelle {

// States print by name in the failures of these tests.
inline void PrintTo(RecordingState state, std::ostream* out) { *out << RecordingStateName(state); }

namespace testing {

// The recording engine with no window and no system: a scripted capture device whose buffers
// are delivered by pumping the message queue, and files kept in memory. Every change of state
// and every warning the controller announces is kept.
class EngineFixture : public ::testing::Test {
protected:
  void SetUp() override;
  // A new engine whose encoder converts through acm (the plain PCM copy unless a test fails it);
  // with a sound-file writer it writes the other file types through it as well.
  void MakeEngine(std::shared_ptr<platform::Acm> acm,
                  std::shared_ptr<platform::SoundFileWriter> writer = nullptr);

  RecordingController& Recording() { return engine_->Recording(); }
  // A take of the file from the first device with the options, as a front end chooses it.
  static TakeChoice Choice(const std::string& file, std::int32_t rate = 44100, bool stereo = true,
                           const TakeOptions& options = {});
  // Starts a take of 16-bit PCM in the file; the output format follows rate and channels.
  void Start(const std::string& file, std::int32_t rate = 44100, bool stereo = true,
             std::int64_t frameLimit = 0);
  // Fills count capture buffers with samples and delivers them.
  void Deliver(int count, const std::vector<std::int16_t>& samples);
  const std::vector<std::uint8_t>& Contents(const std::string& name) const {
    return files_->Contents(name);
  }

  test::RecorderFakes fakes_;
  std::shared_ptr<platform::FakeFileSystem> files_ = std::make_shared<platform::FakeFileSystem>();
  EncoderWAV* encoder_ = nullptr; // the engine's
  std::unique_ptr<RecordingEngine> engine_;
  std::vector<RecordingState> notified_;
  std::vector<std::string> warnings_;
  // Runs on each change of state, after it was kept.
  std::function<void(RecordingState)> onChange_;
};

using test::Ramp;

} // namespace testing
} // namespace corbelle
