#pragma once

#include "support/FakeInhibitService.h"
#include "support/PrivateBus.h"

#include <QThread>

#include <memory>
#include <vector>

namespace corbelle::test {

// Fake inhibit services on private buses, answering on a thread of their own, which ends before
// they go.
class InhibitServices {
public:
  InhibitServices() = default;
  ~InhibitServices();
  InhibitServices(const InhibitServices&) = delete;
  InhibitServices& operator=(const InhibitServices&) = delete;

  // The service of that kind on the bus, under its well-known name and path.
  FakeInhibitService* Serve(PrivateBus& bus, FakeInhibitService::Kind kind);

private:
  QThread thread_;
  std::vector<std::unique_ptr<FakeInhibitService>> services_;
};

} // namespace corbelle::test
