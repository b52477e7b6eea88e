/*
 * Matches a device found now with the remembered one.
 */
#include "settings/Remembered.h"

namespace corbelle {

std::string Remembered::KindOf(const std::string& identity) {
  // Without a colon find returns npos, so the whole identity is the kind: "default" stays
  // "default".
  return identity.substr(0, identity.find(':'));
}

bool Remembered::IsDevice(const std::string& name, const std::string& identity) const {
  const std::string kind = KindOf(identity);
  if (kind == "server")
    return deviceKind == "server" || deviceKind == "pulse" || deviceKind == "default";
  return name == deviceName && kind == deviceKind;
}

} // namespace corbelle
