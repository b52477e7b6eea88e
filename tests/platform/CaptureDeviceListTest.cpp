// The devices offered from several capture backends: the first sound server that answers stands
// for the system's default, and a backend that cannot be used says why in the event log.
#include "platform/audio/wavein/CaptureDeviceList.h"
#include "platform/audio/wavein/FakeCaptureBackend.h"
#include "platform/system/eventlog/FakeEventLog.h"

#include <gtest/gtest.h>

namespace corbelle::platform {
namespace {

std::vector<std::string> Names(const std::vector<CaptureDevice>& devices) {
  std::vector<std::string> names;
  for (const CaptureDevice& device : devices)
    names.push_back(device.name);
  return names;
}

// An ALSA-like backend: the system's default, then a card.
class CardsBackend final : public CaptureBackend {
public:
  std::string Name() const override { return "cards"; }
  bool IsServer() const override { return false; }
  bool Scan(std::vector<CaptureDevice>& devices, std::string&) override {
    devices.push_back({"Default device", "default", CaptureDeviceKind::SystemDefault, "default",
                       "default", 2, 0});
    devices.push_back({"USB Audio", "card:usb,0", CaptureDeviceKind::Card, "hw:1,0", "hw:1", 2, 0});
    return true;
  }
  WaveInStatus Open(const CaptureDevice&, const SampleSpec&, std::shared_ptr<CaptureSink>,
                    std::unique_ptr<CaptureStream>&) override {
    return WaveIn::kError;
  }
};

struct Fixture {
  std::shared_ptr<FakeCaptureBackend> pipewire =
      std::make_shared<FakeCaptureBackend>(std::vector<std::string>{"PipeWire"}, true);
  std::shared_ptr<FakeCaptureBackend> pulse =
      std::make_shared<FakeCaptureBackend>(std::vector<std::string>{"PulseAudio"}, true);
  std::shared_ptr<FakeEventLog> log = std::make_shared<FakeEventLog>();
  CaptureDeviceList list{{pipewire, pulse, std::make_shared<CardsBackend>()}, log};
};

TEST(CaptureDeviceList, TheFirstServerThatAnswersIsTheDefaultAndNoLaterServerIsAsked) {
  Fixture f;
  const auto devices = f.list.Rescan();
  EXPECT_EQ(Names(devices), (std::vector<std::string>{"PipeWire", "USB Audio"}));
  EXPECT_EQ(f.pulse->Scans(), 0);
  EXPECT_EQ(&f.list.BackendOf(devices[0]), f.pipewire.get());
  EXPECT_EQ(devices[1].backend, 2u);
  EXPECT_TRUE(f.log->Lines().empty());
}

TEST(CaptureDeviceList, AServerThatDoesNotAnswerIsLoggedOnceAndTheNextOneServes) {
  Fixture f;
  f.pipewire->RefuseScans("no PipeWire daemon answers");
  EXPECT_EQ(Names(f.list.Rescan()), (std::vector<std::string>{"PulseAudio", "USB Audio"}));
  f.list.Rescan();
  EXPECT_EQ(f.log->Lines(), (std::vector<std::string>{
                                "Capture through fake is not used: no PipeWire daemon answers"}));

  // With no server at all, ALSA's default stands for the system's.
  f.pulse->RefuseScans("no PulseAudio server answers");
  EXPECT_EQ(Names(f.list.Rescan()), (std::vector<std::string>{"Default device", "USB Audio"}));
  EXPECT_EQ(f.log->Lines().size(), 2u);
  // The list holds still between scans, whatever the system does meanwhile.
  f.pulse->RefuseScans(std::nullopt);
  EXPECT_EQ(f.list.Devices().size(), 2u);
  EXPECT_EQ(f.list.Rescan().front().name, "PulseAudio");
}

} // namespace
} // namespace corbelle::platform
