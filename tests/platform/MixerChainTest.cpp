// Backends tried in order for each device's mixer; real failures are logged, devices a backend
// does not serve are passed over quietly.
#include "platform/audio/mixer/MixerChain.h"
#include "platform/audio/mixer/FakeMixer.h"
#include "platform/system/eventlog/FakeEventLog.h"

#include <gtest/gtest.h>

namespace corbelle::platform {
namespace {

// Each backend carries a source at a different device, so the name read back through a handle
// tells which backend opened it.
TEST(MixerChainTest, FirstBackendThatOpensTheDeviceServesEveryCallOnItsHandle) {
  auto server = std::make_shared<FakeMixer>(1); // only device 0
  auto cards = std::make_shared<FakeMixer>(3);
  server->Topology(0).AddSource("Server input", Mixer::kSrcMicrophone);
  cards->Topology(2).AddSource("Card input", Mixer::kSrcLine);
  auto log = std::make_shared<FakeEventLog>();
  MixerChain chain({{"sound server", server}, {"ALSA", cards}}, log);

  // The result of GetLineInfo is ignored, so a lookup that finds no line shows as an empty name.
  const auto firstSource = [&chain](MixerHandle handle) {
    MixerLine line;
    line.destination = 1;
    chain.GetLineInfo(handle, line, Mixer::kLineOfSource);
    return std::string(line.name.data());
  };
  MixerHandle zero = 0, two = 0;
  ASSERT_EQ(chain.Open(zero, 0), Mixer::kOk);
  ASSERT_EQ(chain.Open(two, 2), Mixer::kOk);
  EXPECT_EQ(firstSource(zero), "Server input");
  EXPECT_EQ(firstSource(two), "Card input");
  EXPECT_EQ(firstSource(0), "Server input") << "the null handle is device 0's mixer";
  EXPECT_TRUE(log->Lines().empty()) << "a device the server does not serve is no failure";

  // From here the server fails with a real error instead of not serving the device. The chain goes
  // on to the cards, whose device 0 was given no source, hence the empty name below, and this time
  // one line naming the server is logged.
  server->FailOpen(Mixer::kError);
  MixerHandle fallback = 0;
  ASSERT_EQ(chain.Open(fallback, 0), Mixer::kOk);
  EXPECT_EQ(firstSource(fallback), "");
  ASSERT_EQ(log->Lines().size(), 1u);
  EXPECT_NE(log->Lines()[0].find("sound server"), std::string::npos) << log->Lines()[0];

  MixerHandle none = 0;
  EXPECT_EQ(chain.Open(none, 3), Mixer::kBadDeviceId);
  EXPECT_EQ(chain.Close(two), Mixer::kOk);
  EXPECT_EQ(chain.Close(two), Mixer::kInvalidHandle);
  // The cards were opened twice, for device 2 and for the fallback. Closing the first leaves one,
  // and the refused second close takes nothing off.
  EXPECT_EQ(cards->OpenCount(), 1u);
}

} // namespace
} // namespace corbelle::platform
