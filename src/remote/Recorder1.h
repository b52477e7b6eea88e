#pragma once

#include "platform/desktop/remote/RemoteBus.h"

#include <string>

namespace corbelle {

// The remote interface both programs serve, in one place: its names, its table of members and
// the errors a refused call answers with.
struct Recorder1 {
  static constexpr char kBusName[] = "org.example.corbelle";
  static constexpr char kPath[] = "/org/example/corbelle";
  static constexpr char kInterface[] = "org.example.corbelle.Recorder1";

  // Why a call was not done; each has its error's name and a message for a person.
  enum class Refusal {
    AlreadyRecording, // Start while a take records or waits
    NotRecording,     // Stop or AddMarker with no take
    Busy,             // a take is starting or ending (a question about it may be open)
    Refused,          // the program refused it, with its warning (no device, a file...)
    Cancelled,        // its user answered No to the question the call opened
    NoMarkers,        // this build keeps no markers
    NoWindow,         // corbelle-rec has none to show
    NoStart,          // corbelle-rec records the one take it was started for
  };

  // corbelle-rec's name: each running one has its own, org.example.corbelle.rec.pid1234.
  static std::string RecBusName(long pid);
  static const platform::RemoteInterface& Interface();
  // The answer of a refusal; the detail, where given, replaces the refusal's own message.
  static platform::RemoteAnswer Refuse(Refusal refusal, const std::string& detail = {});
};

} // namespace corbelle
