#include "engine/TakeMarkers.h"

#include <algorithm>
#include <charconv>

namespace corbelle {

namespace {

// to_chars ignores the locale, which the GUI library sets from the environment: a label file
// read by an editor elsewhere needs the point.
std::string Fixed(double value, int digits) {
  char text[48];
  const auto end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, digits).ptr;
  return std::string(text, end);
}

std::string OneLine(std::string text) {
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
  return text;
}

} // namespace

std::string TakeMarkers::LabelFileName(const std::string& takeName) {
  if (takeName.empty() || takeName == "-") return {};
  const auto dot = takeName.find_last_of("./");
  const bool extension =
      dot != std::string::npos && takeName[dot] == '.' && dot > 0 && takeName[dot - 1] != '/';
  return (extension ? takeName.substr(0, dot) : takeName) + ".txt";
}

std::string TakeMarkers::DropoutText(double seconds) {
  // Two decimals say a block's loss; a loss shorter than that still shows as one.
  return "Dropout " + Fixed(std::max(seconds, 0.01), 2) + " s";
}

void TakeMarkers::Begin(std::shared_ptr<platform::FileSystem> files, std::string labelFile,
                        std::int32_t rate) {
  End();
  files_ = std::move(files);
  labelFile_ = std::move(labelFile);
  labelError_.clear();
  rate_ = rate;
  entries_.clear();
  markers_ = dropouts_ = 0;
  framesLost_ = 0;
}

void TakeMarkers::End() {
  if (label_) label_->Close();
  label_.reset();
}

const TakeMarkers::Entry& TakeMarkers::AddMarker(std::int64_t frame, const std::string& text) {
  ++markers_;
  return Add(
      {frame, text.empty() ? "Marker " + std::to_string(markers_) : OneLine(text), Kind::Marker});
}

const TakeMarkers::Entry& TakeMarkers::AddDropout(std::int64_t frame, std::uint64_t framesLost) {
  ++dropouts_;
  framesLost_ += framesLost;
  const double seconds = rate_ > 0 ? static_cast<double>(framesLost) / rate_ : 0;
  return Add({frame, DropoutText(seconds), Kind::Dropout});
}

const TakeMarkers::Entry& TakeMarkers::Add(Entry entry) {
  entries_.push_back(std::move(entry));
  Append(entries_.back());
  return entries_.back();
}

// Each line is one write of its own, unbuffered: what the system has taken survives the
// program's end, however it ends.
void TakeMarkers::Append(const Entry& entry) {
  if (!files_ || labelFile_.empty() || !labelError_.empty() || rate_ <= 0) return;
  if (!label_) {
    bool created = false;
    label_ = files_->OpenHeld(labelFile_, created, labelError_);
    if (label_ && !label_->Truncate(0)) labelError_ = label_->Error();
    if (!label_ || !labelError_.empty()) {
      if (labelError_.empty()) labelError_ = "cannot be written";
      label_.reset();
      return;
    }
  }
  const std::string seconds = Fixed(static_cast<double>(entry.frame) / rate_, 6);
  const std::string line = seconds + '\t' + seconds + '\t' + entry.text + '\n';
  const auto length = static_cast<std::int64_t>(line.size());
  if (label_->Seek(0, platform::File::Origin::End) < 0 ||
      label_->Write(line.data(), length) != length)
    labelError_ = label_->Error().empty() ? "cannot be written" : label_->Error();
}

} // namespace corbelle
