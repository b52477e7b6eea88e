#pragma once

#include <string>

namespace corbelle::test {

// Whether a file whose name holds part is mapped into this process now (from /proc/self/maps):
// a shared library loaded and not yet unloaded.
bool IsMapped(const std::string& part);

} // namespace corbelle::test
