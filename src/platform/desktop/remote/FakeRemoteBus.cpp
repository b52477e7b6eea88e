/*
 * Stands in for the bus with plain members: Serve stores the table and handlers, Invoke runs the
 * call handler directly, and whatever is sent goes into logs. Signals and changes are logged only
 * after a successful Serve, while outgoing calls are logged regardless.
 */
#include "platform/desktop/remote/FakeRemoteBus.h"

#include <memory>
#include <utility>

namespace corbelle::platform {

std::string FakeRemoteBus::Serve(const std::string& busName, const std::string&,
                                 const RemoteInterface& interface, CallHandler onCall,
                                 PropertyReader read) {
  if (!refusal_.empty()) return refusal_;
  served_ = true;
  busName_ = busName;
  interface_ = interface;
  onCall_ = std::move(onCall);
  read_ = std::move(read);
  return {};
}

void FakeRemoteBus::Emit(const std::string& signal, const std::vector<std::string>& arguments) {
  if (served_) signals_.push_back({signal, arguments});
}

void FakeRemoteBus::PropertiesChanged(const std::vector<std::string>& properties) {
  if (served_ && !properties.empty()) changes_.push_back(properties);
}

RemoteAnswer FakeRemoteBus::Call(const std::string& busName, const std::string& path,
                                 const std::string& interface, const std::string& method,
                                 const std::vector<std::string>& arguments) {
  calls_.push_back({busName, path, interface, method, arguments});
  return answer_;
}

std::optional<RemoteAnswer> FakeRemoteBus::Invoke(const std::string& method,
                                                  const std::vector<std::string>& arguments) {
  // Held by shared pointer because the handler may keep the callback after Invoke has returned; an
  // answer given then is stored where no caller sees it. Needs a successful Serve first, or
  // onCall_ is empty and throws.
  auto answer = std::make_shared<std::optional<RemoteAnswer>>();
  onCall_(method, arguments, [answer](const RemoteAnswer& given) {
    if (!*answer) *answer = given;
  });
  return *answer;
}

// Outgoing calls are kept; only what the served object sent is cleared.
void FakeRemoteBus::ClearLog() {
  signals_.clear();
  changes_.clear();
}

} // namespace corbelle::platform
