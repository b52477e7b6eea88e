#pragma once

#include <string>
#include <vector>

namespace corbelle {

// A label file beside a take: a line a marker, its start, end (seconds) and text, tab-separated.
class LabelFile {
public:
  struct Label {
    double start = 0;
    double end = 0;
    std::string text;
  };
  // The labels of the text; lines that are not a label are left out.
  static std::vector<Label> Parse(const std::string& text);
};

} // namespace corbelle
