#include "settings/RememberedSettings.h"
#include "platform/eventlog/FakeEventLog.h"
#include "platform/file/FakeFileSystem.h"
#include "platform/settings/FakeSettings.h"

#include <gtest/gtest.h>

namespace corbelle {
namespace {

class RememberedSettingsTest : public ::testing::Test {
protected:
  RememberedSettingsTest() { files_->AddFolder("/home/ann/Takes"); }

  std::shared_ptr<platform::FakeSettings> store_ = std::make_shared<platform::FakeSettings>();
  std::shared_ptr<platform::FakeEventLog> log_ = std::make_shared<platform::FakeEventLog>();
  std::shared_ptr<platform::FakeFileSystem> files_ = std::make_shared<platform::FakeFileSystem>();
  RememberedSettings settings_{store_, log_, files_};
};

Remembered Changed() {
  Remembered r;
  r.deviceName = "USB Audio CODEC";
  r.deviceKind = "card";
  r.line = "Mic";
  r.rate = 22050;
  r.stereo = false;
  // IMA ADPCM, mono, 22050 Hz, with two extra bytes.
  r.format = {0x11, 0, 1, 0, 0x22, 0x56, 0, 0, 0xd7, 0x2b, 0, 0, 0, 2, 4, 0, 2, 0, 0xf9, 3};
  r.formatId = "22.050 kHz, 4 Bit, Mono";
  r.formatTag = "IMA ADPCM";
  r.effects.used = clsDSP::EffectEcho | clsDSP::EffectEqualizer;
  r.effects.echoLength = 250;
  r.effects.echoAmp = 0.7f;
  r.effects.amplifyDb = -4;
  r.effects.phaseDry = -0.3f;
  r.effects.phaseWet = 0.1f;
  r.effects.phaseFeedback = -0.9f;
  r.effects.sweepRate = 1.3f;
  r.effects.sweepRange = 5.9f;
  r.effects.phaseFrequency = -10.0f;
  r.effects.bandGains = {-12.0f, 3.5f, 0.1f, 0.0f, 7.0f, 12.0f, -0.3f};
  r.folder = "/home/ann/Takes";
  r.fileType = "wav";
  r.windowPosition = {{-20, 300}};
  return r;
}

TEST_F(RememberedSettingsTest, EveryValueComesBackAsItWasSavedInOneWrite) {
  const Remembered changed = Changed();
  ASSERT_NE(changed, Remembered{});
  settings_.Save(changed);
  EXPECT_EQ(store_->Syncs(), 1);
  EXPECT_EQ(settings_.Load(), changed);
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(RememberedSettingsTest, AnEmptyStoreGivesTheDefaultsQuietly) {
  EXPECT_EQ(settings_.Load(), Remembered{});
  EXPECT_EQ(Remembered{}.effects, RememberedEffects::FromChain(clsDSP()));
  EXPECT_TRUE(log_->Lines().empty());
}

// Each damaged value falls back to its default alone and leaves one line naming its key.
TEST_F(RememberedSettingsTest, ADamagedValueKeepsItsDefaultAndIsLogged) {
  const std::string huge(1 << 20, '7');
  const std::string mono = "010001002256000044ac000002001000"
                           "0000";
  const struct {
    const char* key;
    std::string value;
  } cases[] = {
      {"Output/Rate", "fast"},
      {"Output/Rate", "96001"},
      {"Output/Rate", "0"},
      {"Output/Rate", " 8000"},
      {"Output/Rate", huge},
      {"Output/Stereo", "yes"},
      {"Output/Format", "zz"},
      {"Output/Format", "0100"}, // too short for a record
      {"Output/Format", mono},   // a mono record while stereo is remembered
      {"Output/FileType", "../wav"},
      {"Output/Folder", "/no/such/folder"},
      {"Output/Folder", "Takes"},
      {"Input/Line", "Mic\nDevice=evil"},
      {"Effects/Used", "16"},
      {"Effects/EchoAmp", "nan"},
      {"Effects/EchoAmp", "1e39"},
      {"Effects/EchoLength", "99999999999999999999"},
      {"Effects/PhaseShiftSweepRange", "2.9"},
      {"Effects/EqualizerGains", "1 2 x"},
      {"Effects/EqualizerGains", "0 0 0 0 0 0 0 0 0 0 0"},
      {"Effects/EqualizerGains", "0 13"},
      {"Effects/EqualizerGains", ""},
      {"Window/X", "-100001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value.substr(0, 40));
    store_->Clear();
    store_->SetValue("Window/Y", "10");
    store_->SetValue(c.key, c.value);
    const std::size_t before = log_->Lines().size();
    const Remembered loaded = settings_.Load();
    EXPECT_EQ(loaded.rate, 44100);
    EXPECT_TRUE(loaded.stereo);
    EXPECT_TRUE(loaded.format.empty());
    EXPECT_EQ(loaded.folder, "");
    EXPECT_EQ(loaded.line, "");
    EXPECT_EQ(loaded.effects, RememberedEffects::Defaults());
    EXPECT_FALSE(loaded.windowPosition);
    ASSERT_EQ(log_->Lines().size(), before + 1);
    const std::string& line = log_->Lines().back();
    EXPECT_NE(line.find(c.key), std::string::npos) << line;
    EXPECT_LT(line.size(), 200u) << "a huge value is cut in the log";
  }
}

TEST_F(RememberedSettingsTest, HalfAPairIsNotUsed) {
  store_->SetValue("Input/Device", "USB Audio CODEC");
  store_->SetValue("Output/Format", "0100020044ac000010b10200040010000000");
  store_->SetValue("Window/X", "5");
  const Remembered loaded = settings_.Load();
  EXPECT_EQ(loaded.deviceName, "");
  EXPECT_TRUE(loaded.format.empty());
  EXPECT_FALSE(loaded.windowPosition);
}

TEST_F(RememberedSettingsTest, AnUnreadableFileIsOneLineAndEveryDefault) {
  settings_.Save(Changed());
  store_->SetReadProblem("corbelle.conf is not a settings file");
  EXPECT_EQ(settings_.Load(), Remembered{});
  ASSERT_EQ(log_->Lines().size(), 1u);
  EXPECT_EQ(log_->Lines()[0], "Settings: corbelle.conf is not a settings file");
}

TEST_F(RememberedSettingsTest, ResetForgetsEverything) {
  settings_.Save(Changed());
  settings_.Reset();
  EXPECT_TRUE(store_->Synced().empty());
  EXPECT_EQ(settings_.Load(), Remembered{});
}

TEST(RememberedKind, IsTheIdentityUpToItsColon) {
  EXPECT_EQ(Remembered::KindOf("card:PCH,0"), "card");
  EXPECT_EQ(Remembered::KindOf("pulse"), "pulse");
  EXPECT_EQ(Remembered::KindOf(""), "");
}

} // namespace
} // namespace corbelle
