#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace corbelle::platform {

// The capture devices offered to the user, in the order the device box lists them: the
// system's default, then a sound server's input where one runs, then one entry per hardware
// card that can capture. Plugins such as rate converters or channel mixers are never listed.
class AlsaDeviceList {
public:
  struct Device {
    std::string name;    // product name
    std::string pcm;     // what the capture device is opened as
    std::string control; // the card's control interface; empty when it has none
    std::string identity; // the same device in every scan, wherever the list puts it
  };

  // Looks at the system again and returns the fresh list.
  std::vector<Device> Rescan();
  // The list of the last scan (scanning once when none was made yet).
  std::vector<Device> Devices();

private:
  static void AddSoundServer(std::vector<Device>& devices);
  static void AddCards(std::vector<Device>& devices);

  std::mutex mutex_;
  bool scanned_ = false;
  std::vector<Device> devices_;
};

} // namespace corbelle::platform
