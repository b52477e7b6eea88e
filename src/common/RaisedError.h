#pragma once

#include <stdexcept>
#include <string>

namespace corbelle {

// The one error that the recorder's classes raise to refuse bad arguments: it carries a number
// (380, 381, 32000, 90, ...) and the text shown to the user.
class RaisedError : public std::runtime_error {
public:
  RaisedError(int number, const std::string& description);

  int Number() const noexcept { return number_; }
  std::string Description() const { return what(); }

private:
  int number_;
};

} // namespace corbelle
