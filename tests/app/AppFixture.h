#pragma once

#include "app/Form1.h"
#include "platform/audio/mixer/FakeMixer.h"
#include "platform/audio/wavein/FakeWaveIn.h"
#include "platform/codecs/acm/FakeFormatChooser.h"
#include "platform/codecs/soundfile/FakeSettingChooser.h"
#include "platform/codecs/soundfile/FakeSoundFileWriter.h"
#include "platform/desktop/chooser/FakeChooser.h"
#include "platform/desktop/filedialog/FakeFileDialog.h"
#include "platform/desktop/inhibit/FakeInhibitor.h"
#include "platform/desktop/msgbox/FakeMessageBox.h"
#include "platform/desktop/shell/FakeShell.h"
#include "platform/desktop/window/FakeWindowSystem.h"
#include "platform/system/clock/FakeClock.h"
#include "platform/system/eventlog/FakeEventLog.h"
#include "platform/system/settings/FakeSettings.h"
#include "platform/system/signals/FakeStopSignals.h"
#include "support/Signals.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace corbelle::testing {

// The main window's world made of fakes: a scripted capture device whose buffers are delivered
// by pumping the message queue, boxes and dialogs that answer from a script, and a real encoder
// writing into a fresh folder.
class AppFixture : public ::testing::Test {
protected:
  static void SetUpTestSuite();
  void SetUp() override;

  Form1Services MakeServices();

  // Fills count capture buffers with samples and delivers them.
  void Deliver(int count, const std::vector<std::int16_t>& samples);
  // The same into the first input and the further input made last.
  void DeliverBoth(int count, const std::vector<std::int16_t>& first,
                   const std::vector<std::int16_t>& further);
  std::string In(const std::string& name) const { return dir_.File(name); }
  static std::vector<std::uint8_t> ReadFile(const std::string& name);

  test::TempDir dir_;
  std::shared_ptr<platform::FakeWindowSystem> windows_;
  std::shared_ptr<platform::FakeWaveIn> waveIn_;
  std::shared_ptr<platform::FakeMixer> mixer_;
  // What each further input of a take, and each input meter, is captured from: a capture of its
  // own, as the program's are, of the same devices by name, over one mixer; the last one made
  // last.
  std::vector<std::shared_ptr<platform::FakeWaveIn>> furtherWaveIns_;
  std::shared_ptr<platform::FakeMixer> furtherMixer_;
  std::shared_ptr<platform::FakeEventLog> eventLog_;
  std::shared_ptr<platform::FakeMessageBox> boxes_;
  std::shared_ptr<platform::FakeShell> shell_;
  std::shared_ptr<platform::FakeFileDialog> fileDialog_;
  std::shared_ptr<platform::FakeChooser> chooser_;
  std::shared_ptr<platform::FakeFormatChooser> formatChooser_;
  // Takes of the types beside WAV, kept as the samples given.
  std::shared_ptr<platform::FakeSoundFileWriter> soundWriter_ =
      std::make_shared<platform::FakeSoundFileWriter>();
  // The format button's chooser for those types.
  std::shared_ptr<platform::FakeSettingChooser> settingChooser_ =
      std::make_shared<platform::FakeSettingChooser>();
  std::shared_ptr<platform::FileSystem> files_;
  // What the window remembers; a test fills it before the window to play a second run.
  std::shared_ptr<platform::FakeSettings> settings_;
  std::shared_ptr<platform::FakeInhibitor> inhibitor_;
  std::shared_ptr<platform::FakeClock> clock_ = std::make_shared<platform::FakeClock>();
  std::shared_ptr<platform::FakeStopSignals> stopSignals_ =
      std::make_shared<platform::FakeStopSignals>();
  int quits_ = 0;
  std::vector<double> ratios_;
};

using test::Ramp;

} // namespace corbelle::testing
