/*
 * Holds the data behind the remote interface: the error rows, the member table and the per-process
 * bus name. RemoteRecorder hands the table to the bus and answers the calls it declines through
 * Refuse, so both draw on the same definitions.
 */
#include "remote/Recorder1.h"

#include <iterator>

namespace corbelle {

namespace {

struct RefusalRow {
  Recorder1::Refusal refusal;
  const char* name; // after the interface's error prefix
  const char* message;
};

// Rows are found by their refusal, so their order is free; a refusal without a row is answered
// with the error name "Failed".
constexpr RefusalRow kRefusals[] = {
    {Recorder1::Refusal::AlreadyRecording, "AlreadyRecording", "a take is recording already"},
    {Recorder1::Refusal::NotRecording, "NotRecording", "nothing is recording"},
    {Recorder1::Refusal::Busy, "Busy", "a take is starting or ending; try again"},
    {Recorder1::Refusal::Refused, "Refused", "the recorder refused"},
    {Recorder1::Refusal::Cancelled, "Cancelled", "the question in the window was answered No"},
    {Recorder1::Refusal::NoMarkers, "NoMarkers", "markers are not available in this build"},
    {Recorder1::Refusal::NoWindow, "NoWindow", "corbelle-rec has no window"},
    {Recorder1::Refusal::NoStart, "NoStart",
     "corbelle-rec records the one take it was started for"},
};

constexpr char kErrorPrefix[] = "org.example.corbelle.Error.";

} // namespace

std::string Recorder1::RecBusName(long pid) {
  // A name's element may not begin with a digit.
  return std::string(kBusName) + ".rec.pid" + std::to_string(pid);
}

const platform::RemoteInterface& Recorder1::Interface() {
  using Member = platform::RemoteInterface::Member;
  using Property = platform::RemoteInterface::Property;
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. Each initial value has the type RemoteRecorder::Read returns for that property. The two
  // marked false, ElapsedSeconds and Peak, are never listed as changed by RemoteRecorder::Refresh.
  static const platform::RemoteInterface kTable{
      Recorder1::kInterface,
      {Member{"Start", {}}, Member{"Stop", {}}, Member{"Toggle", {}}, Member{"AddMarker", {"text"}},
       Member{"ShowWindow", {}}},
      {Member{"StateChanged", {"state", "file", "reason"}}},
      {Property{"State", std::string("idle")}, Property{"File", std::string()},
       Property{"ElapsedSeconds", 0.0, false}, Property{"Markers", std::int64_t{0}},
       Property{"FramesLost", std::int64_t{0}}, Property{"Peak", std::vector<double>{}, false}}};
  return kTable;
}

platform::RemoteAnswer Recorder1::Refuse(Refusal refusal, const std::string& detail) {
  for (const RefusalRow& row : kRefusals)
    if (row.refusal == refusal)
      return {std::string(kErrorPrefix) + row.name, detail.empty() ? row.message : detail};
  return {std::string(kErrorPrefix) + "Failed", detail};
}

} // namespace corbelle
