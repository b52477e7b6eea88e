#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace corbelle::platform {

// A property's value as the bus carries it: a text (s), a number (d), a count (x) or numbers
// (ad).
using RemoteValue = std::variant<std::string, double, std::int64_t, std::vector<double>>;

// What an object offers on the bus, from which the bus answers introspection and checks the
// arguments of each call. Every argument of a method or a signal is a text.
struct RemoteInterface {
  struct Member {
    std::string name;
    std::vector<std::string> arguments; // their names
  };
  struct Property {
    std::string name;
    RemoteValue initial; // its type is the property's
    // False for a value that changes with every block (a level, a time): clients read it when
    // they need it, and no PropertiesChanged floods the bus.
    bool announced = true;
  };
  std::string name;
  std::vector<Member> methods;
  std::vector<Member> emitted; // its signals (a word Qt keeps for itself)
  std::vector<Property> properties;
};

// How a call ended: done, or refused with an error's name and a message for a person.
struct RemoteAnswer {
  std::string error; // "" when done
  std::string message;
  bool Done() const { return error.empty(); }
};

// The desktop's message bus (the session bus): a program serves one object under a well-known
// name and calls the object another program serves. A program that cannot reach the bus works
// on without it.
class RemoteBus {
public:
  using Answer = std::function<void(const RemoteAnswer& answer)>;
  // A call of one of the interface's methods, its arguments checked; answer may run later, once,
  // from the event loop (a call that opens a question in the window).
  using CallHandler = std::function<void(const std::string& method,
                                         const std::vector<std::string>& arguments, Answer answer)>;
  using PropertyReader = std::function<RemoteValue(const std::string& property)>;

  // The bus's own errors: no bus to reach, no program owning the name called.
  static constexpr char kNoBus[] = "org.freedesktop.DBus.Error.NoServer";
  static constexpr char kNoOwner[] = "org.freedesktop.DBus.Error.ServiceUnknown";

  virtual ~RemoteBus() = default;

  // Takes the name and serves the interface at the path: "" once served, or why not (no bus, the
  // name owned by another program). Calls arrive on the event loop of the serving thread.
  virtual std::string Serve(const std::string& busName, const std::string& path,
                            const RemoteInterface& interface, CallHandler onCall,
                            PropertyReader read) = 0;
  // While serving: the signal with its arguments, and PropertiesChanged with the named
  // properties' values as the reader gives them now.
  virtual void Emit(const std::string& signal, const std::vector<std::string>& arguments) = 0;
  virtual void PropertiesChanged(const std::vector<std::string>& properties) = 0;

  // Calls a method of the object another program serves and waits for its answer, however long
  // that program takes (its window may be asking its user something). The bus's own errors
  // (org.freedesktop.DBus.Error.ServiceUnknown when no program owns the name) come as answers.
  virtual RemoteAnswer Call(const std::string& busName, const std::string& path,
                            const std::string& interface, const std::string& method,
                            const std::vector<std::string>& arguments) = 0;
};

} // namespace corbelle::platform
