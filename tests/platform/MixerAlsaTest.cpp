// The ALSA mixer of a wave-input device: devices without a control interface open a mixer
// without lines.
#include "platform/mixer/AlsaMixer.h"
#include "support/PrivatePulse.h"

#include <gtest/gtest.h>

namespace corbelle::platform {
namespace {

TEST(MixerAlsaTest, DefaultAndSoundServerOpenMixersWithoutLines) {
  test::PrivatePulse pulse;
  std::string error;
  ASSERT_TRUE(pulse.Start(&error)) << error;
  auto devices = std::make_shared<AlsaDeviceList>();
  ASSERT_GE(devices->Rescan().size(), 2u);
  AlsaMixer mixer(devices);
  for (std::int32_t device : {0, 1}) {
    MixerHandle handle = 0;
    ASSERT_EQ(mixer.Open(handle, device), Mixer::kOk) << device;
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(mixer.ElementCount(handle), 0u);
    EXPECT_EQ(mixer.Close(handle), Mixer::kOk);
    EXPECT_EQ(mixer.Close(handle), Mixer::kInvalidHandle);
  }
  MixerHandle handle = 0;
  EXPECT_EQ(mixer.Open(handle, static_cast<std::int32_t>(devices->Devices().size())),
            Mixer::kBadDeviceId);
  EXPECT_EQ(mixer.Open(handle, -1), Mixer::kBadDeviceId);
  EXPECT_EQ(handle, 0u);
}

} // namespace
} // namespace corbelle::platform
