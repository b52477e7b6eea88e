#pragma once

#include <pipewire/pipewire.h>

#include <mutex>

namespace corbelle::platform {

// libpipewire before its first use, once in the process: capture and playback alike.
inline void InitPipeWire() {
  static std::once_flag once;
  std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

// libpipewire's methods of the core and the registry are macros that cast in C style; the
// backend calls them here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"

inline void AddCoreListener(pw_core* core, spa_hook* listener, const pw_core_events* events,
                            void* data) {
  pw_core_add_listener(core, listener, events, data);
}

// Asks the daemon for a round trip; its done event carries the number returned.
inline int SyncCore(pw_core* core) { return pw_core_sync(core, PW_ID_CORE, 0); }

inline pw_registry* GetRegistry(pw_core* core) {
  return pw_core_get_registry(core, PW_VERSION_REGISTRY, 0);
}

inline void AddRegistryListener(pw_registry* registry, spa_hook* listener,
                                const pw_registry_events* events, void* data) {
  pw_registry_add_listener(registry, listener, events, data);
}

#pragma GCC diagnostic pop

} // namespace corbelle::platform
