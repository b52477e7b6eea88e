#include "app/TakeStatus.h"

#include "display/StatusFormat.h"
#include "engine/TakePlan.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

namespace corbelle {

namespace {

// Skips empty parts, so "Waiting for sound" with no options in force gets no trailing comma.
std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const auto& part : parts)
    if (!part.empty()) text += (text.empty() ? "" : ", ") + part;
  return text;
}

// to_chars ignores the locale, which the GUI library sets from the environment.
std::string Decibels(double db) {
  char text[32];
  // Four significant digits without trailing zeros: -42.5 stays "-42.5" and -40.0 becomes "-40".
  const auto end = std::to_chars(text, text + sizeof text, db, std::chars_format::general, 4);
  return std::string(text, end.ptr) + " dBFS";
}

// "split every 01:00:00 or 650 MB and at pauses", in as few words as the splits allow.
std::string Splits(const TakeOptions& o) {
  std::string every;
  if (o.splitSeconds > 0) every = TakePlan::DurationText(o.splitSeconds);
  if (o.splitBytes > 0) every += (every.empty() ? "" : " or ") + TakePlan::SizeText(o.splitBytes);
  if (!every.empty()) every = "every " + every;
  if (o.splitOnPause) every += every.empty() ? "at pauses" : " and at pauses";
  return every.empty() ? "" : "split " + every;
}

// The status bar is one line of a fixed window, so each option is said in as few words as it
// takes: the threshold, when it stops (a time of day, a duration, a size), the splits, the part.
std::vector<std::string> InForce(const TakeOptions& o, int part) {
  std::vector<std::string> parts;
  if (o.thresholdDb) parts.push_back("sound \u2265 " + Decibels(*o.thresholdDb));
  if (o.stopAt) parts.push_back("until " + TakePlan::TimeOfDayText(*o.stopAt));
  if (o.stopAfterSeconds > 0) parts.push_back("for " + TakePlan::DurationText(o.stopAfterSeconds));
  if (o.maxBytes > 0) parts.push_back("up to " + TakePlan::SizeText(o.maxBytes));
  parts.push_back(Splits(o));
  if (part > 0) parts.push_back("part " + std::to_string(part));
  return parts;
}

std::string BaseName(const std::string& name) { return name.substr(name.find_last_of('/') + 1); }

std::vector<std::string> InForce(const RecordingController& recording) {
  return InForce(recording.Options(), recording.Part());
}

} // namespace

std::string TakeStatus(const RecordingController& recording) {
  if (!recording.IsRecording()) return {};
  using Phase = RecordingController::Phase;
  switch (recording.CurrentPhase()) {
  case Phase::WaitingForStart:
    return "Starts at " + TakePlan::TimeOfDayText(*recording.Options().startAt);
  case Phase::WaitingForSound:
    return Joined({"Waiting for sound", Joined(InForce(recording))});
  case Phase::Writing:
    break;
  }
  auto parts = InForce(recording);
  parts.push_back(FormatMarkers(recording.Markers().MarkerCount()));
  std::string text = Joined(parts);
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

std::string SavedTakeStatus(const RecordingController& recording) {
  // A take without a frame saved nothing; its reason says so and why it ended.
  if (recording.FramesRecorded() == 0) return recording.EndReason();
  const int files = recording.FileCount();
  std::string text = "Saved " + BaseName(recording.FirstPartFile());
  if (files > 1) text += " to " + BaseName(recording.PartFile());
  text += " (";
  if (files > 1) text += std::to_string(files) + " files, ";
  const std::int32_t rate = std::max(recording.LostRate(), 1);
  text += FormatTime(static_cast<std::int32_t>(recording.FramesRecorded() * 1000 / rate)) + ", " +
          FormatBytes(static_cast<double>(recording.TakeBytes()));
  const TakeMarkers& markers = recording.Markers();
  for (const std::string& count :
       {FormatMarkers(markers.MarkerCount()),
        FormatDropouts(markers.DropoutCount(), markers.FramesLost(), recording.LostRate())})
    if (!count.empty()) text += ", " + count;
  text += ")";
  if (std::string reason = recording.EndReason(); !reason.empty()) {
    // The reason begins a sentence of its own elsewhere.
    reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    text += "; " + reason;
  }
  return text;
}

std::string NextTakeStatus(const TakeOptions& next) {
  std::vector<std::string> parts;
  if (next.startAt) parts.push_back("from " + TakePlan::TimeOfDayText(*next.startAt));
  for (auto& part : InForce(next, 0))
    parts.push_back(std::move(part));
  const std::string text = Joined(parts);
  return text.empty() ? "" : "Next take: " + text;
}

} // namespace corbelle
