#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corbelle {

// What a front end chooses and shows of the capture side: the device, its input line and the
// recording volume, and the frames the device dropped. The recording itself (its start, stop and
// blocks) belongs to the recording controller and is not reached through here.
class InputChoice {
public:
  virtual ~InputChoice() = default;

  // Scans the devices again. Until the next scan every index names the device it named, and the
  // selected device keeps its selection wherever the new list puts it; a selected device that
  // went away is no longer selected.
  virtual void RefreshDevices() = 0;
  virtual std::int32_t DeviceCount() const = 0;
  virtual std::string DeviceName(std::int32_t Index) const = 0;
  // What names the device across scans; "" past the list.
  virtual std::string DeviceIdentity(std::int32_t Index) const = 0;
  virtual bool SelectDevice(std::int32_t Index) = 0;
  virtual std::int32_t SelectedDevice() const = 0;
  // The names of the channels the selected device's line delivers, in order, from the server's
  // channel positions where it gives them ("Front Left", "Aux 3"), else numbered ("Channel 3"):
  // as many as a take from it can pick from. Empty before a scan or without a selection.
  virtual std::vector<std::string> ChannelNames() const { return {}; }

  virtual std::int32_t MixerLineCount() const = 0;
  // All 64 characters of the line's name: the name, then NULs.
  virtual std::string MixerLineName(std::int32_t Index) const = 0;
  virtual bool SelectMixerLine(std::int32_t Index) = 0;
  virtual std::int32_t SelectedMixerLine() const = 0;
  // The selected line's volume: its louder channel. A sound server's boost reads beyond 65535.
  virtual std::int32_t MixerLineVolume() const = 0;
  // Moves both channels by one factor so that the louder one gets Volume: a left/right balance
  // set elsewhere is kept.
  virtual void SetMixerLineVolume(std::int32_t Volume) = 0;

  // Frames the device dropped in the running recording, or in the last one once it stopped.
  virtual std::uint64_t FramesLost() const = 0;

protected:
  InputChoice() = default;
  InputChoice(const InputChoice&) = default;
  InputChoice& operator=(const InputChoice&) = default;
};

} // namespace corbelle
