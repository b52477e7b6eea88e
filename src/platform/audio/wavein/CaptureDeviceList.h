#pragma once

#include "platform/audio/wavein/CaptureBackend.h"
#include "platform/system/eventlog/EventLog.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace corbelle::platform {

// The capture devices offered to the user, from several backends tried in order: the first
// sound server that answers (its device is the system's default, and no later server is asked,
// as a PipeWire daemon also answers PulseAudio's clients), then the other backends' devices; a
// backend's stand-in for the system's default is left out where a server is listed. A backend
// that cannot be used writes its reason to the event log, once until the reason changes. The
// wave input and the mixers number the devices by this list, so both name one device alike.
class CaptureDeviceList {
public:
  CaptureDeviceList(std::vector<std::shared_ptr<CaptureBackend>> backends,
                    std::shared_ptr<EventLog> eventLog);

  // Looks at the system again and returns the fresh list.
  std::vector<CaptureDevice> Rescan();
  // The list of the last scan (scanning once when none was made yet).
  std::vector<CaptureDevice> Devices();
  CaptureBackend& BackendOf(const CaptureDevice& device) const;

private:
  void Scan(std::size_t index, std::vector<CaptureDevice>& devices);

  std::vector<std::shared_ptr<CaptureBackend>> backends_;
  std::shared_ptr<EventLog> eventLog_;
  std::mutex mutex_;
  bool scanned_ = false;
  std::vector<CaptureDevice> devices_;
  std::map<std::size_t, std::string> logged_; // the reason last logged per backend
};

} // namespace corbelle::platform
