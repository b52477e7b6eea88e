#pragma once

#include "platform/desktop/remote/RemoteBus.h"

#include <optional>
#include <string>
#include <vector>

namespace corbelle::platform {

// A bus in memory: a test calls the served object as a client would (answered at once or held
// until the handler answers), reads its properties, and sees the signals and property changes it
// sent. Serving can be refused, as where no bus runs or another program holds the name; the
// client side answers with a chosen answer and logs each call.
class FakeRemoteBus final : public RemoteBus {
public:
  struct Signal {
    std::string name;
    std::vector<std::string> arguments;
    bool operator==(const Signal&) const = default;
  };
  struct SentCall {
    std::string busName, path, interface, method;
    std::vector<std::string> arguments;
  };

  std::string Serve(const std::string& busName, const std::string& path,
                    const RemoteInterface& interface, CallHandler onCall,
                    PropertyReader read) override;
  void Emit(const std::string& signal, const std::vector<std::string>& arguments) override;
  void PropertiesChanged(const std::vector<std::string>& properties) override;
  RemoteAnswer Call(const std::string& busName, const std::string& path,
                    const std::string& interface, const std::string& method,
                    const std::vector<std::string>& arguments) override;

  // The served object called as the bus would: the answer once the handler gave it, or nothing
  // while it has not (yet).
  std::optional<RemoteAnswer> Invoke(const std::string& method,
                                     const std::vector<std::string>& arguments = {});
  RemoteValue Read(const std::string& property) const { return read_(property); }
  bool Served() const { return served_; }
  const std::string& BusName() const { return busName_; }
  const RemoteInterface& Interface() const { return interface_; }
  const std::vector<Signal>& Signals() const { return signals_; }
  // Each PropertiesChanged's names, in order.
  const std::vector<std::vector<std::string>>& Changes() const { return changes_; }
  void ClearLog();

  // Serve's refusal from now on ("" serves).
  void RefuseServing(std::string why) { refusal_ = std::move(why); }
  // What Call answers from now on, and what it was asked.
  void AnswerCalls(RemoteAnswer answer) { answer_ = std::move(answer); }
  const std::vector<SentCall>& Calls() const { return calls_; }

private:
  std::string refusal_;
  bool served_ = false;
  std::string busName_;
  RemoteInterface interface_;
  CallHandler onCall_;
  PropertyReader read_;
  std::vector<Signal> signals_;
  std::vector<std::vector<std::string>> changes_;
  RemoteAnswer answer_;
  std::vector<SentCall> calls_;
};

} // namespace corbelle::platform
