/*
 * Reads label text line by line and keeps the order of the lines. A line without a tab, or with a
 * time that Number refuses, is skipped and the rest is still read.
 */
#include "takes/LabelFile.h"

#include <charconv>
#include <sstream>

namespace corbelle {

namespace {

bool Number(const std::string& text, double& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size() && value >= 0;
}

} // namespace

std::vector<LabelFile::Label> LabelFile::Parse(const std::string& text) {
  std::vector<Label> labels;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // getline leaves the '\r' of a CRLF ending, which would spoil the end time of a line without
    // text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto first = line.find('\t');
    if (first == std::string::npos) continue;
    const auto second = line.find('\t', first + 1);
    Label label;
    // Without a second tab the end time runs to the end of the line: "1.5\t2" gives 1.5, 2 and no
    // text.
    const std::string end = line.substr(
        first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    if (!Number(line.substr(0, first), label.start) || !Number(end, label.end)) continue;
    if (second != std::string::npos) label.text = line.substr(second + 1);
    labels.push_back(std::move(label));
  }
  return labels;
}

} // namespace corbelle
