/*
 * Stores the description in std::runtime_error, where what() and Description() find it.
 */
#include "common/RaisedError.h"

namespace corbelle {

RaisedError::RaisedError(int number, const std::string& description)
    : std::runtime_error(description), number_(number) {}

} // namespace corbelle
