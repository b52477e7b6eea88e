#pragma once

#include <cstdint>
#include <string>

namespace corbelle::platform {

// The component type a source line's name suggests ("Mic", "Line In", "CD", ...); undefined
// when the name says nothing known.
std::uint32_t SourceComponentType(const std::string& name);

} // namespace corbelle::platform
