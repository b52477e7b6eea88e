/*
 * Cuts a device identity at its first colon; without one, find gives npos and the whole text is
 * the kind.
 */
#include "settings/Remembered.h"

namespace corbelle {

std::string Remembered::KindOf(const std::string& identity) {
  return identity.substr(0, identity.find(':'));
}

} // namespace corbelle
