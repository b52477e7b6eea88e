#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace corbelle::platform {

// Where a capture stream hands what it captures. Called on the stream's own thread; the sink
// decides what becomes of it (frames after a stop are dropped there), so a stream never waits
// for its owner. A sink outlives every stream that holds it.
class CaptureSink {
public:
  virtual ~CaptureSink() = default;

  // Whole frames in the format the stream was opened at.
  virtual void Deliver(std::span<const std::byte> frames) = 0;
  // The device dropped frames just before the next frame delivered (an overrun, a stalled
  // reader, a hole in the server's stream).
  virtual void Lost(std::uint64_t frames) = 0;
  // The device stopped delivering for good: it or its sound server went away. Said once; a
  // stream delivers nothing after it.
  virtual void Failed(const std::string& reason) = 0;
  // How many frames it takes now without losing any. A device that is read (ALSA) reads no more,
  // leaving the rest in the device; one that pushes (a sound server) delivers all the same.
  virtual std::uint64_t FramesWanted() const { return UINT64_MAX; }

protected:
  CaptureSink() = default;
  CaptureSink(const CaptureSink&) = default;
  CaptureSink& operator=(const CaptureSink&) = default;
};

} // namespace corbelle::platform
