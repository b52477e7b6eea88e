#include "settings/RememberedSettings.h"
#include "common/WavSampleRecord.h"
#include "effectparameters/EffectParameterTable.h"
#include "encoder/FileType.h"
#include "platform/system/eventlog/FakeEventLog.h"
#include "platform/system/file/FakeFileSystem.h"
#include "platform/system/settings/FakeSettings.h"
#include "settings/SettingsText.h"

#include <gtest/gtest.h>

namespace corbelle {
namespace {

// settings_ is declared last because it is built from the three fakes, which the tests keep
// sharing with it.
class RememberedSettingsTest : public ::testing::Test {
protected:
  // Load refuses a folder that does not exist, so the one in Changed has to be there.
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
  r.channels = {1, {3}}; // mono, from the device's third channel
  r.inputs = {{{"", "Monitor of Speakers", -6.5}, {"USB Audio CODEC", "", 12}}, true};
  // IMA ADPCM, mono, 22050 Hz, with two extra bytes.
  r.format = {0x11, 0, 1, 0, 0x22, 0x56, 0, 0, 0xd7, 0x2b, 0, 0, 0, 2, 4, 0, 2, 0, 0xf9, 3};
  r.formatId = "22.050 kHz, 4 Bit, Mono";
  r.formatTag = "IMA ADPCM";
  r.effects.used = clsDSP::EffectEcho | clsDSP::EffectEqualizer;
  r.effects.Value("EchoLength") = 250;
  r.effects.Value("EchoAmp") = 0.7f;
  r.effects.Value("AmplifyDB") = -4;
  r.effects.Value("PhaseShiftDry") = -0.3f;
  r.effects.Value("PhaseShiftWet") = 0.1f;
  r.effects.Value("PhaseShiftFeedback") = -0.9f;
  r.effects.Value("PhaseShiftSweepRate") = 1.3f;
  r.effects.Value("PhaseShiftSweepRange") = 5.9f;
  r.effects.Value("PhaseShiftFrequency") = -10.0f;
  r.effects.bandGains = {-12.0f, 3.5f, 0.1f, 0.0f, 7.0f, 12.0f, -0.3f};
  r.folder = "/home/ann/Takes";
  r.fileType = "wav";
  r.codecBits["flac"] = 24;
  r.windowPosition = {{-20, 300}};
  // Values switched off are kept for when they are switched on again.
  r.options.startAt = {true, 21 * 3600};
  r.options.stopAt = {false, 23 * 3600 + 59 * 60 + 59};
  r.options.stopAfter = {true, 90};
  r.options.maxSizeMb = {false, 1 << 20};
  r.options.thresholdDb = {true, -42.3};
  r.options.holdSeconds = 0.5;
  r.options.preRollSeconds = 60;
  r.options.splitMinutes = {false, 1};
  r.options.splitSizeMb = {true, 4095};
  r.options.splitOnPause = true;
  r.options.keepBefore = {true, 12.5};
  return r;
}

TEST_F(RememberedSettingsTest, EveryValueComesBackAsItWasSavedInOneWrite) {
  const Remembered changed = Changed();
  // If the set equalled the defaults, the load below would pass even with nothing saved.
  ASSERT_NE(changed, Remembered{});
  settings_.Save(changed);
  EXPECT_EQ(store_->Syncs(), 1);
  EXPECT_EQ(settings_.Load(), changed);
  EXPECT_TRUE(log_->Lines().empty());
}

// A WAV format of more bits than 16 has the extensible record of 40 bytes, its channel mask and
// subformat: it comes back whole with its texts, in mono, stereo and four channels.
TEST_F(RememberedSettingsTest, AnExtensibleFormatRecordComesBackWhole) {
  for (const std::int16_t channels : {1, 2, 4}) {
    Remembered r = Changed();
    r.channels = {channels, {}};
    r.format = WavSampleRecord::Make(SampleFormat::S24In3, 96000, channels).Serialize();
    ASSERT_EQ(r.format.size(), 40u);
    r.formatId = "96 kHz 24 Bit " + std::to_string(channels);
    r.formatTag = "PCM";
    settings_.Save(r);
    EXPECT_EQ(settings_.Load(), r);
  }
  EXPECT_TRUE(log_->Lines().empty());
}

// Each file type's setting is kept under its row's key: every choice the row's chooser offers
// comes back, and a value in no row's chooser is logged and left out.
TEST_F(RememberedSettingsTest, EveryFileTypesChoicesComeBackUnderItsRowsKey) {
  for (const FileType& type : FileType::All()) {
    if (type.IsWav()) continue;
    SCOPED_TRACE(type.name);
    for (const std::uint32_t rate : {8000u, 44100u})
      for (const std::int32_t value : type.Choices(rate)) {
        Remembered r;
        r.fileType = type.extension;
        r.codecSettings[type.extension] = value;
        settings_.Save(r);
        EXPECT_EQ(store_->Synced().at(type.setting.rememberedKey), std::to_string(value));
        EXPECT_EQ(settings_.Load(), r) << value;
      }
    const std::size_t before = log_->Lines().size();
    store_->SetValue(type.setting.rememberedKey, std::to_string(type.setting.highest + 1));
    EXPECT_EQ(settings_.Load().codecSettings.count(type.extension), 0u);
    ASSERT_EQ(log_->Lines().size(), before + 1);
    EXPECT_NE(log_->Lines().back().find(type.setting.rememberedKey), std::string::npos);
    store_->Clear();
  }
}

// FLAC's depth too, under its own key: each depth its chooser offers comes back, another is
// logged and left out.
TEST_F(RememberedSettingsTest, EachDepthATypeOffersComesBackUnderItsRowsKey) {
  for (const FileType& type : FileType::All()) {
    if (type.depth.bits.empty()) continue;
    SCOPED_TRACE(type.name);
    for (const std::uint16_t bits : type.depth.bits) {
      Remembered r;
      r.codecBits[type.extension] = bits;
      settings_.Save(r);
      EXPECT_EQ(store_->Synced().at(type.depth.rememberedKey), std::to_string(bits));
      EXPECT_EQ(settings_.Load(), r) << bits;
    }
    for (const char* wrong : {"20", "32", "-16", "16 Bit"}) {
      const std::size_t before = log_->Lines().size();
      store_->SetValue(type.depth.rememberedKey, wrong);
      EXPECT_EQ(settings_.Load().codecBits.count(type.extension), 0u) << wrong;
      ASSERT_EQ(log_->Lines().size(), before + 1) << wrong;
      EXPECT_NE(log_->Lines().back().find(type.depth.rememberedKey), std::string::npos);
    }
    store_->Clear();
  }
}

TEST_F(RememberedSettingsTest, AnEmptyStoreGivesTheDefaultsQuietly) {
  EXPECT_EQ(settings_.Load(), Remembered{});
  // The remembered defaults must stay those of a new clsDSP, or a first start would change the
  // sound.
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
      {"Output/Channels", "9"},
      {"Output/Channels", "0"},
      {"Output/Pick", "3"}, // one channel picked for two
      {"Output/Pick", "3 65"},
      {"Output/Pick", "3,4"},
      {"Output/Format", "zz"},
      {"Output/Format", "0100"}, // too short for a record
      {"Output/Format", mono},   // a mono record while stereo is remembered
      {"Output/FileType", "../wav"},
      {"Output/Folder", "/no/such/folder"},
      {"Output/Folder", "Takes"},
      {"Input/Line", "Mic\nDevice=evil"},
      {"Inputs/Count", "8"},
      {"Inputs/Count", "-1"},
      {"Inputs/Mix", "mixed"},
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
      {"RecordingOptions/StartAt", "86400"},
      {"RecordingOptions/StopAfter", "-1"},
      {"RecordingOptions/MaxSizeMB", "0"},
      {"RecordingOptions/SplitEveryMB", "4096"},
      {"RecordingOptions/ThresholdDB", "0.5"},
      {"RecordingOptions/ThresholdDB", "inf"},
      {"RecordingOptions/HoldSeconds", "3600.1"},
      {"RecordingOptions/PreRollSeconds", "-0.1"},
      {"RecordingOptions/SoundActivated", "1"},
      {"RecordingOptions/KeepBeforeStartSeconds", "60.1"},
      {"RecordingOptions/KeepBeforeStartSeconds", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value.substr(0, 40));
    store_->Clear();
    store_->SetValue("Window/Y", "10");
    store_->SetValue(c.key, c.value);
    const std::size_t before = log_->Lines().size();
    const Remembered loaded = settings_.Load();
    EXPECT_EQ(loaded.rate, 44100);
    EXPECT_EQ(loaded.channels, RememberedChannels{});
    EXPECT_TRUE(loaded.format.empty());
    EXPECT_EQ(loaded.folder, "");
    EXPECT_EQ(loaded.line, "");
    EXPECT_EQ(loaded.inputs, RememberedInputs{});
    EXPECT_EQ(loaded.effects, RememberedEffects::Defaults());
    EXPECT_FALSE(loaded.windowPosition);
    EXPECT_EQ(loaded.options, RememberedOptions{});
    ASSERT_EQ(log_->Lines().size(), before + 1);
    const std::string& line = log_->Lines().back();
    EXPECT_NE(line.find(c.key), std::string::npos) << line;
    EXPECT_LT(line.size(), 200u) << "a huge value is cut in the log";
  }
}

// Where the table meets the remembered settings: each row's key takes either end of the row's
// range, and a value just past either end keeps the default with one line naming the key. The
// equalizer's key holds a list: its second band tells.
TEST_F(RememberedSettingsTest, EveryRowsKeyTakesTheRowsRangeAndCorrectsAValueJustOutside) {
  for (const EffectParameter& row : EffectParameterTable::Rows()) {
    const double past = row.Whole() ? 1 : 0.1 / row.positionsPerUnit;
    const struct {
      double value;
      bool taken;
    } cases[] = {
        {row.min, true}, {row.max, true}, {row.min - past, false}, {row.max + past, false}};
    for (const auto& c : cases) {
      const std::string number = EffectParameter::Number(c.value);
      SCOPED_TRACE(row.Key() + " = " + number);
      store_->Clear();
      store_->SetValue(row.Key(), row.PerBand() ? "0 " + number : number);
      const std::size_t before = log_->Lines().size();
      const RememberedEffects loaded = settings_.Load().effects;
      if (!c.taken) {
        EXPECT_EQ(loaded, RememberedEffects::Defaults());
        ASSERT_EQ(log_->Lines().size(), before + 1);
        EXPECT_NE(log_->Lines().back().find(row.Key()), std::string::npos);
        continue;
      }
      const double expected = row.Whole() ? c.value : static_cast<float>(c.value);
      EXPECT_EQ(row.PerBand() ? loaded.bandGains.at(1) : loaded.Value(row.name), expected);
      EXPECT_EQ(log_->Lines().size(), before);
    }
  }
}

// A file of the days of mono and stereo alone has the stereo box's value; one of more channels
// has them with their pick and a format record of as many channels, and still tells an earlier
// version reading it stereo.
TEST_F(RememberedSettingsTest, ChannelsComeBackAndAnOlderFileHasItsStereoBox) {
  store_->SetValue("Output/Stereo", "false");
  EXPECT_EQ(settings_.Load().channels, (RememberedChannels{1, {}}));

  Remembered r;
  r.channels = {4, {3, 4, 1, 2}};
  r.format = WaveFormat::MakePcm(48000, 4, 16).Serialize();
  r.formatId = "48.000 kHz, 16 Bit, 4 channels";
  r.formatTag = "PCM";
  settings_.Save(r);
  EXPECT_EQ(store_->Synced().at("Output/Stereo"), "true");
  EXPECT_EQ(store_->Synced().at("Output/Pick"), "3 4 1 2");
  EXPECT_EQ(settings_.Load(), r);

  // The device's first channels in order are no pick.
  store_->SetValue("Output/Pick", "1 2 3 4");
  EXPECT_EQ(settings_.Load().channels, (RememberedChannels{4, {}}));
  EXPECT_TRUE(log_->Lines().empty());
}

// A further input with a value that fails its check is left out and logged, the others kept in
// their order; a value missing keeps its default quietly.
TEST_F(RememberedSettingsTest, AFurtherInputWithADamagedValueIsLeftOut) {
  const RememberedInputs three = {
      {{"A", "Monitor of A", -60}, {"B", "Monitor of B", 0}, {"C", "Mic", 12}}, false};
  const struct {
    const char* key;
    const char* value; // nullptr: the key is missing
    std::vector<TakeInput> expected;
  } cases[] = {
      {"Inputs/3/GainDB", "12.5", {three.also[0], three.also[2]}},
      {"Inputs/3/GainDB", "-60.01", {three.also[0], three.also[2]}},
      {"Inputs/3/Device", "B\tB", {three.also[0], three.also[2]}},
      {"Inputs/4/Line", "Mic\nDevice=evil", {three.also[0], three.also[1]}},
      {"Inputs/2/GainDB", nullptr, {{"A", "Monitor of A", 0}, three.also[1], three.also[2]}},
      {"Inputs/2/Device", nullptr, {{"", "Monitor of A", -60}, three.also[1], three.also[2]}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + (c.value ? c.value : "(missing)"));
    store_->Clear();
    Remembered r;
    r.inputs = three;
    settings_.Save(r);
    if (c.value) {
      store_->SetValue(c.key, c.value);
    } else {
      // The store forgets only everything: the file is made again without the key.
      const auto kept = store_->Synced();
      store_->Clear();
      for (const auto& [key, value] : kept)
        if (key != c.key) store_->SetValue(key, value);
    }
    const std::size_t before = log_->Lines().size();
    EXPECT_EQ(settings_.Load().inputs.also, c.expected);
    ASSERT_EQ(log_->Lines().size(), before + (c.value ? 1 : 0));
    if (c.value) {
      EXPECT_NE(log_->Lines().back().find(c.key), std::string::npos);
    }
  }
}

TEST(RememberedChannels, NamesAndAnotherCountFollowThePick) {
  const std::vector<std::string> device = {"Aux 0", "Aux 1", "Aux 2", "Aux 3"};
  EXPECT_EQ((RememberedChannels{2, {3, 4}}).Names(device),
            (std::vector<std::string>{"Aux 2", "Aux 3"}));
  EXPECT_EQ((RememberedChannels{3, {}}).Names({}),
            (std::vector<std::string>{"Channel 1", "Channel 2", "Channel 3"}));
  // A channel the device does not have is named by its number.
  EXPECT_EQ((RememberedChannels{2, {4, 9}}).Names(device),
            (std::vector<std::string>{"Aux 3", "Channel 9"}));

  const struct {
    RememberedChannels from;
    std::int16_t count;
    RememberedChannels to;
  } kCases[] = {
      {{1, {3}}, 2, {2, {3, 4}}},
      {{1, {4}}, 2, {2, {4, 1}}}, // after the device's last channel, its first
      {{4, {3, 4, 1, 2}}, 1, {1, {3}}},
      {{4, {2, 1, 3, 4}}, 2, {2, {2, 1}}},
      {{4, {1, 2, 4, 3}}, 2, {2, {}}}, // the first two in order: no pick
      {{2, {}}, 1, {1, {}}},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(c.from.WithCount(c.count, device), c.to)
        << c.from.count << " to " << c.count << " channels";
}

TEST_F(RememberedSettingsTest, HalfAPairIsNotUsed) {
  // Each of these is stored without the value it belongs with, as X is here without Y, and is
  // dropped although it could be read.
  store_->SetValue("Input/Device", "USB Audio CODEC");
  store_->SetValue("Output/Format", "0100020044ac000010b10200040010000000");
  store_->SetValue("Window/X", "5");
  const Remembered loaded = settings_.Load();
  EXPECT_EQ(loaded.deviceName, "");
  EXPECT_TRUE(loaded.format.empty());
  EXPECT_FALSE(loaded.windowPosition);
}

// A switch on with its value damaged or missing stays off: a start time that could not be read
// would otherwise start the next take at midnight.
TEST_F(RememberedSettingsTest, AnOptionIsOnlyOnWithAValueThatPassedItsCheck) {
  store_->SetValue("RecordingOptions/StartAtOn", "true");
  store_->SetValue("RecordingOptions/StartAt", "25:00");
  store_->SetValue("RecordingOptions/StopAtOn", "true");
  store_->SetValue("RecordingOptions/SoundActivated", "true");
  store_->SetValue("RecordingOptions/ThresholdDB", "-12.5");
  const RememberedOptions loaded = settings_.Load().options;
  EXPECT_FALSE(loaded.startAt.on);
  EXPECT_EQ(loaded.startAt.value, RememberedOptions::kNoTime) << "the default: none given";
  EXPECT_FALSE(loaded.stopAt.on);
  EXPECT_EQ(loaded.thresholdDb, (RememberedOptions::Switched<double>{true, -12.5}));
  ASSERT_EQ(log_->Lines().size(), 1u);
  EXPECT_NE(log_->Lines()[0].find("RecordingOptions/StartAt "), std::string::npos);
}

// A start time never given is no value of the file, and comes back as none given.
TEST_F(RememberedSettingsTest, AStartTimeNeverGivenIsNotWritten) {
  settings_.Save(Remembered{});
  EXPECT_FALSE(store_->Value("RecordingOptions/StartAt"));
  EXPECT_EQ(store_->Value("RecordingOptions/StartAtOn"), "false");
  EXPECT_EQ(settings_.Load().options.startAt.value, RememberedOptions::kNoTime);
  EXPECT_TRUE(log_->Lines().empty());
}

TEST(RememberedOptionsPlan, HoldsWhatIsSwitchedOnInTheEngineUnits) {
  RememberedOptions options = Changed().options;
  TakePlan plan = options.Plan();
  EXPECT_EQ(plan.startAt, 21 * 3600);
  // A value that is switched off does not reach the plan, though the options still hold it.
  EXPECT_FALSE(plan.stopAt);
  EXPECT_EQ(plan.take.stopAfterSeconds, 90);
  EXPECT_EQ(plan.take.maxBytes, 0u);
  EXPECT_EQ(plan.take.thresholdDb, -42.3);
  EXPECT_EQ(plan.take.holdSeconds, 0.5);
  EXPECT_EQ(plan.take.preRollSeconds, 60);
  EXPECT_EQ(plan.take.splitSeconds, 0);
  // 4095 MB is 4293918720 bytes, just under 2^32, so the unsigned product does not wrap.
  EXPECT_EQ(plan.take.splitBytes, 4095u * 1024 * 1024);
  EXPECT_TRUE(plan.take.splitOnPause);

  // Without sound-activated recording there are no pauses to split at, nor a hold or pre-roll.
  options.thresholdDb.on = false;
  options.splitMinutes.on = true;
  plan = options.Plan();
  EXPECT_FALSE(plan.take.thresholdDb);
  EXPECT_EQ(plan.take.holdSeconds, TakeOptions{}.holdSeconds);
  EXPECT_EQ(plan.take.preRollSeconds, 0);
  EXPECT_FALSE(plan.take.splitOnPause);
  // The one minute kept while the switch was off now counts, as 60 seconds.
  EXPECT_EQ(plan.take.splitSeconds, 60);
  EXPECT_EQ(RememberedOptions{}.Plan().take.Splits(), false);
}

TEST_F(RememberedSettingsTest, AnUnreadableFileIsOneLineAndEveryDefault) {
  store_->SetReadProblem("corbelle.conf could not be read");
  EXPECT_EQ(settings_.Load(), Remembered{});
  ASSERT_EQ(log_->Lines().size(), 1u);
  EXPECT_EQ(log_->Lines()[0], "Settings: corbelle.conf could not be read");
  EXPECT_EQ(settings_.Notice(), "");
  EXPECT_EQ(store_->Syncs(), 0) << "nothing was written over the file";
}

// The store kept the damaged file aside: what it could read is used and written alone into the
// new file, and the notice names the copy.
TEST_F(RememberedSettingsTest, ADamagedFileKeptAsideGivesWhatCouldBeReadAndANotice) {
  settings_.Save(Changed());
  store_->SetValue("\x01\x7f\xfe", "binary bytes read as a key");
  store_->SetReadProblem("/cfg/corbelle.conf is damaged; it was kept as /cfg/corbelle.conf.bad");
  store_->SetKeptAs("/cfg/corbelle.conf.bad");
  EXPECT_EQ(settings_.Load(), Changed());
  ASSERT_EQ(log_->Lines().size(), 1u);
  EXPECT_EQ(settings_.Notice(), "Damaged settings kept as corbelle.conf.bad");
  EXPECT_EQ(store_->Synced().count("\x01\x7f\xfe"), 0u) << "a leftover reached the new file";
  EXPECT_EQ(store_->Synced().at("Output/Rate"), SettingsText::FromInt(Changed().rate));
}

TEST_F(RememberedSettingsTest, ResetForgetsEverything) {
  settings_.Save(Changed());
  settings_.Reset();
  // The reset has to reach the synced state, not just the values in memory.
  EXPECT_TRUE(store_->Synced().empty());
  EXPECT_EQ(settings_.Load(), Remembered{});
}

TEST(RememberedKind, IsTheIdentityUpToItsColon) {
  EXPECT_EQ(Remembered::KindOf("card:PCH,0"), "card");
  // Without a colon the whole identity is the kind.
  EXPECT_EQ(Remembered::KindOf("pulse"), "pulse");
  EXPECT_EQ(Remembered::KindOf(""), "");
}

TEST(RememberedDevice, ACardByNameAndKindAndTheSoundServerByKindAlone) {
  struct Case {
    std::string name, kind, listedName, listedIdentity;
    bool same;
  };
  const Case cases[] = {
      {"USB Audio", "card", "USB Audio", "card:usb,0", true},
      {"USB Audio", "card", "HDA Intel", "card:PCH,0", false},
      {"USB Audio", "card", "USB Audio", "server", false},
      {"PulseAudio", "server", "PipeWire", "server", true},
      // What earlier versions remembered for the server and for the default routed to it.
      {"PulseAudio Sound Server", "pulse", "PipeWire", "server", true},
      {"Default device", "default", "PulseAudio", "server", true},
      {"Default device", "default", "Default device", "default", true},
  };
  for (const Case& c : cases) {
    Remembered r;
    r.deviceName = c.name;
    r.deviceKind = c.kind;
    EXPECT_EQ(r.IsDevice(c.listedName, c.listedIdentity), c.same)
        << c.name << " / " << c.listedName;
  }
}

} // namespace
} // namespace corbelle
