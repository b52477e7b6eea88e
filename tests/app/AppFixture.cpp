/*
 * Builds the fakes a main window test runs on and wires them into the services a Form1 is made
 * from. SetUp makes its set anew before each test, and MakeServices passes on shared pointers to
 * them, so what a test scripts or reads through a member is what the window uses. Sound goes in by
 * two steps: a fake capture's buffers are filled, then a pump of the shared message queue delivers
 * them.
 */
#include "AppFixture.h"

#include "platform/codecs/acm/StreamRegistry.h"
#include "platform/codecs/resampler/FakeResampler.h"
#include "platform/system/file/PosixFileSystem.h"
#include "support/Application.h"

#include <fstream>
#include <iterator>
#include <unistd.h>

namespace corbelle::testing {

void AppFixture::SetUpTestSuite() { test::EnsureApplication(); }

void AppFixture::SetUp() {
  windows_ = std::make_shared<platform::FakeWindowSystem>();
  waveIn_ = std::make_shared<platform::FakeWaveIn>(
      windows_, std::vector<std::string>{"Fake Input", "Second Input"});
  mixer_ = std::make_shared<platform::FakeMixer>(2);
  furtherMixer_ = std::make_shared<platform::FakeMixer>(2);
  eventLog_ = std::make_shared<platform::FakeEventLog>();
  boxes_ = std::make_shared<platform::FakeMessageBox>();
  shell_ = std::make_shared<platform::FakeShell>();
  fileDialog_ = std::make_shared<platform::FakeFileDialog>();
  chooser_ = std::make_shared<platform::FakeChooser>();
  formatChooser_ = std::make_shared<platform::FakeFormatChooser>();
  files_ = std::make_shared<platform::PosixFileSystem>();
  settings_ = std::make_shared<platform::FakeSettings>();
  inhibitor_ = std::make_shared<platform::FakeInhibitor>();
}

// May be called again within a test to play a second run: the engine and the RememberedSettings
// are new each time, while the fakes, the settings store and the folder stay the same. The lambdas
// hold this, so the services must not outlive the fixture.
Form1Services AppFixture::MakeServices() {
  Form1Services s;
  s.engine = std::make_unique<RecordingEngine>(
      std::make_unique<WaveInRecorder>(
          WaveInRecorderPlatform{waveIn_, mixer_, windows_, eventLog_, boxes_}),
      std::make_unique<FileTypeEncoder>(
          std::make_unique<EncoderWAV>(files_, platform::MakeSystemAcm(), formatChooser_),
          std::make_unique<SoundFileEncoder>(files_, platform::MakeSystemAcm(), soundWriter_,
                                             settingChooser_)),
      eventLog_);
  s.engine->Take().KeepAwakeWith(inhibitor_);
  // The further inputs' sound goes to the take as it came: the fixture's clocks do not drift.
  s.engine->UseFurtherInputs(
      FurtherInputs{[this] {
                      // Added before the recorder is made, so back() below is this capture;
                      // DeliverBoth fills it until another is added.
                      furtherWaveIns_.push_back(std::make_shared<platform::FakeWaveIn>(
                          windows_, std::vector<std::string>{"Fake Input", "Second Input"}));
                      return std::make_unique<WaveInRecorder>(WaveInRecorderPlatform{
                          furtherWaveIns_.back(), furtherMixer_, windows_, eventLog_, boxes_});
                    },
                    platform::FakeResampler::Maker(ratios_)});
  s.messageBox = boxes_;
  s.shell = shell_;
  s.fileDialog = fileDialog_;
  s.chooser = chooser_;
  s.files = files_;
  s.quit = [this] { ++quits_; };
  s.settings = std::make_shared<RememberedSettings>(settings_, eventLog_, files_);
  s.musicFolder = dir_.Path();
  s.libraries = {"libexample 1.2"};
  s.clock = clock_;
  s.stopSignals = stopSignals_;
  s.eventLog = eventLog_;
  s.siteName = "the Corbelle site";
  s.siteUrl = "https://corbelle.test/";
  return s;
}

void AppFixture::Deliver(int count, const std::vector<std::int16_t>& samples) {
  waveIn_->Fill(count, samples);
  windows_->Pump();
}

void AppFixture::DeliverBoth(int count, const std::vector<std::int16_t>& first,
                             const std::vector<std::int16_t>& further) {
  // Both inputs are filled before the one pump. A further input must have been made by then, as
  // back() of an empty vector is undefined.
  waveIn_->Fill(count, first);
  furtherWaveIns_.back()->Fill(count, further);
  windows_->Pump();
}

std::vector<std::uint8_t> AppFixture::ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  // A file that could not be opened gives an empty vector, just as an empty file does.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace corbelle::testing
