#pragma once

struct pw_context;
struct pw_loop;

namespace corbelle::platform {

// The round trip of a scan, on a client context that is built at the first one and kept for
// this object's life: building it loads the library's modules, and a context destroyed unloads
// them, so that the stream opened after a scan loaded them all again.
class PipeWireProbe {
public:
  PipeWireProbe() = default;
  ~PipeWireProbe();
  PipeWireProbe(const PipeWireProbe&) = delete;
  PipeWireProbe& operator=(const PipeWireProbe&) = delete;

  // Whether a PipeWire daemon answers a round trip on the socket libpipewire finds, within a
  // second: a socket whose daemon hangs accepts the connection and never replies. Each call
  // connects anew; one call at a time.
  bool DaemonAnswers();

private:
  bool Built();

  pw_loop* loop_ = nullptr;
  pw_context* context_ = nullptr;
};

} // namespace corbelle::platform
