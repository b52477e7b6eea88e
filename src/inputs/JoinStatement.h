#pragma once

#include <string>

namespace corbelle {

// What the joiner measured over a take: the largest offset it saw between the inputs' aligned
// frames and the drift it corrected (the input farthest from the first's clock; positive where
// that input runs fast).
struct JoinStatement {
  int inputs = 1;
  double largestOffsetMs = 0.0;
  double driftPpm = 0.0;

  // "inputs aligned within 1 ms; drift corrected 12 ppm"; empty for a take of one input.
  std::string Text() const;
};

} // namespace corbelle
