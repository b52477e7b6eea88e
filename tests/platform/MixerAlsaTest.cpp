// The ALSA mixer backend through a real control interface: the default device's, which a
// private sound server provides through ALSA's pulse plugin.
#include "platform/audio/mixer/AlsaMixer.h"
#include "platform/audio/wavein/AlsaCaptureBackend.h"
#include "platform/audio/wavein/FakeCaptureBackend.h"
#include "support/CommandOutput.h"
#include "support/Eventually.h"
#include "support/PrivatePulse.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace corbelle::platform {
namespace {

// Checks the mixer's lines and controls against a sound server of the test's own, with pactl as
// the independent witness of each volume change. SetUp starts the server before the device scan,
// which must then find two devices: index 0 goes through ALSA to the server, index 1 is a fake
// card with no controls. Tests open a mixer by that index, look up a line, use its id to find a
// control, and use the control's id to set or read values.
class MixerAlsaTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(pulse_.Start(&error)) << error;
    ASSERT_EQ(devices_->Rescan().size(), 2u);
  }

  // Declared first so that it is destroyed last: the mixer and the device list go before the
  // server they talk to.
  test::PrivatePulse pulse_;
  std::shared_ptr<CaptureDeviceList> devices_ = std::make_shared<CaptureDeviceList>(
      std::vector<std::shared_ptr<CaptureBackend>>{
          std::make_shared<AlsaCaptureBackend>(),
          std::make_shared<FakeCaptureBackend>(std::vector<std::string>{"Card without controls"})},
      nullptr);
  AlsaMixer mixer_{devices_};
};

TEST_F(MixerAlsaTest, CaptureElementIsTheOnlySourceBehindAOneItemMultiplexer) {
  MixerHandle handle = 0;
  ASSERT_EQ(mixer_.Open(handle, 0), Mixer::kOk);
  MixerCaps caps;
  ASSERT_EQ(mixer_.GetDevCaps(handle, caps), Mixer::kOk);
  EXPECT_EQ(caps.destinations, 2u);
  MixerLine waveIn;
  // Destination 1 is the recording side; the flag passed with the query says whether the
  // destination itself or a source behind it is wanted.
  waveIn.destination = 1;
  ASSERT_EQ(mixer_.GetLineInfo(handle, waveIn, Mixer::kLineOfDestination), Mixer::kOk);
  EXPECT_EQ(waveIn.componentType, Mixer::kDstWaveIn);
  ASSERT_EQ(waveIn.connections, 1u);
  MixerLine source;
  source.destination = 1;
  ASSERT_EQ(mixer_.GetLineInfo(handle, source, Mixer::kLineOfSource), Mixer::kOk);
  EXPECT_STREQ(source.name.data(), "Capture");
  EXPECT_EQ(source.channels, 1u) << "the sine source is mono";

  // The multiplexer is looked up on the destination's line, the volume further down on the
  // source's line, each by the id an earlier query filled in.
  std::array<MixerControl, 1> mux{};
  MixerLineControls muxQuery{waveIn.lineId, Mixer::kControlMux, 1, mux};
  ASSERT_EQ(mixer_.GetLineControls(handle, muxQuery, Mixer::kOneControlByType), Mixer::kOk);
  EXPECT_EQ(mux[0].multipleItems, 1u);

  std::array<MixerControl, 1> volume{};
  MixerLineControls volumeQuery{source.lineId, Mixer::kControlVolume, 1, volume};
  ASSERT_EQ(mixer_.GetLineControls(handle, volumeQuery, Mixer::kOneControlByType), Mixer::kOk);
  // 32768 of 65535 is the half that pactl shows as 50%. Two values are passed although the line is
  // mono.
  std::array<std::uint32_t, 2> values{32768, 32768};
  MixerControlDetails details{volume[0].controlId, 2, 0, values};
  ASSERT_EQ(mixer_.SetControlDetails(handle, details, Mixer::kDetailsValue), Mixer::kOk);
  std::string shown;
  EXPECT_TRUE(test::Eventually([&] {
    shown = test::CommandOutput("pactl get-source-volume corbelle_sine");
    // The leading space keeps a figure such as 150% from matching.
    return shown.find(" 50% ") != std::string::npos;
  })) << shown;

  test::CommandOutput("pactl set-source-volume corbelle_sine 30%");
  // The change comes from another process, so it is polled for. 30% of 65535 is 19660.5, and 19659
  // to 19662 pass. Zeroing both values before each read also clears the 32768 left from the set,
  // so the second value's check below means something.
  EXPECT_TRUE(test::Eventually([&] {
    values = {0, 0};
    return mixer_.GetControlDetails(handle, details, Mixer::kDetailsValue) == Mixer::kOk &&
           values[0] > 0.3 * 65535 - 2 && values[0] < 0.3 * 65535 + 2;
  })) << values[0];
  EXPECT_EQ(values[1], 0u) << "a mono line has one value";
  EXPECT_EQ(mixer_.Close(handle), Mixer::kOk);
  // A closed handle is no longer valid, so closing it twice is an error.
  EXPECT_EQ(mixer_.Close(handle), Mixer::kInvalidHandle);
}

TEST_F(MixerAlsaTest, ADeviceWithoutControlsHasNoSourcesAndUnlistedDevicesNone) {
  MixerHandle handle = 0;
  ASSERT_EQ(mixer_.Open(handle, 1), Mixer::kOk) << "a card without a control interface";
  MixerLine waveIn;
  waveIn.destination = 1;
  // The recording destination is still there on a card without controls; it just has no source
  // connected.
  ASSERT_EQ(mixer_.GetLineInfo(handle, waveIn, Mixer::kLineOfDestination), Mixer::kOk);
  EXPECT_EQ(waveIn.connections, 0u);
  mixer_.Close(handle);

  // Cleared because the first Open filled it in; the last check then shows that neither refused
  // Open left a handle behind.
  handle = 0;
  // With two devices listed this is index 2, the first one past the end.
  EXPECT_EQ(mixer_.Open(handle, static_cast<std::int32_t>(devices_->Devices().size())),
            Mixer::kBadDeviceId);
  EXPECT_EQ(mixer_.Open(handle, -1), Mixer::kBadDeviceId);
  EXPECT_EQ(handle, 0u);
}

} // namespace
} // namespace corbelle::platform
