#pragma once

#include "platform/audio/mixer/MixerTopology.h"
#include "platform/audio/wavein/PulseClient.h"
#include "platform/audio/wavein/ServerSource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace corbelle::platform {

// The sound server's inputs through libpulse (which PipeWire's server speaks as well). The
// wave-in destination's sources are the server's sources by description, the default source
// first, the monitors of its outputs included; the multiplexer's choice is the source a capture
// of the server device records (the shared choice, or the server's default source until one is
// made), and choosing never changes the desktop's default; a source's volume is its volume on
// the server, 0..65535 onto 0..100 %, a boost beyond 100 % read beyond 65535 and never written
// (values are cut at 65535). The server's sources and its default are read once and kept until
// the server tells of a change to either (or this topology sets a volume): every call first
// takes in what the server has told, so the answers follow changes made by other programs as
// soon as the server tells its clients of them, without two round trips a call.
class PulseTopology final : public MixerTopology {
public:
  // Null (with status) when no server answers.
  static std::shared_ptr<PulseTopology>
  Connect(std::string productName, std::shared_ptr<ServerSource> chosen, MixerStatus& status);
  ~PulseTopology() override;
  PulseTopology(const PulseTopology&) = delete;
  PulseTopology& operator=(const PulseTopology&) = delete;

  std::string ProductName() const override { return productName_; }
  MixerStatus Read(std::vector<Destination>& destinations) override;
  MixerStatus GetValues(std::uint32_t controlId, std::span<std::uint32_t> values) override;
  MixerStatus SetValues(std::uint32_t controlId, std::span<const std::uint32_t> values) override;

  struct Source {
    std::uint32_t index = 0;
    std::string name;
    std::string description;
    std::string monitorOf; // the output's name for a monitor
    std::uint32_t componentType = 0;
    std::vector<std::uint32_t> volume; // raw server volume per channel
  };

private:
  static constexpr std::uint32_t kMuxId = 1;
  static constexpr std::uint32_t kFirstVolumeId = 0x10000;

  PulseTopology(std::string productName, std::shared_ptr<ServerSource> chosen)
      : productName_(std::move(productName)), chosen_(std::move(chosen)) {}
  bool Connected();
  bool Reconnect();
  bool Subscribe();
  // The default source first, then the others as the server lists them; its name in
  // defaultName where asked for.
  bool Sources(std::vector<Source>& sources, std::string* defaultName = nullptr);
  const Source* SourceOf(const std::vector<Source>& sources, std::uint32_t controlId) const;
  MixerStatus GetMux(std::span<std::uint32_t> values);
  MixerStatus SetMux(std::span<const std::uint32_t> values);

  std::string productName_;
  std::shared_ptr<ServerSource> chosen_;
  std::unique_ptr<PulseClient> client_;
  // The last reading, the default source first, while no change was told since.
  bool fresh_ = false;
  std::vector<Source> sources_;
  std::string defaultName_;
};

} // namespace corbelle::platform
