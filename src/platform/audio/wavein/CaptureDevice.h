#pragma once

#include <cstdint>
#include <string>

namespace corbelle::platform {

// What a capture device is to the list that offers it.
enum class CaptureDeviceKind : std::uint8_t {
  Server,        // a sound server: the system's default, its sources the lines
  SystemDefault, // the system's default without a server (ALSA's "default")
  Card,          // one hardware capture device
  Null,          // a clock-paced signal for tests and benchmarks
};

// One capture device as a backend found it.
struct CaptureDevice {
  std::string name;     // what the device box shows
  std::string identity; // the same device in every scan, wherever the list puts it
  CaptureDeviceKind kind = CaptureDeviceKind::Card;
  std::string address; // what the backend opens it by
  std::string control; // the card's ALSA control interface; empty when it has none
  std::uint16_t channels = 2;
  std::size_t backend = 0; // the index of the backend in its list, set by the list
};

} // namespace corbelle::platform
