/*
 * Puts fake inhibit services on private buses, all answering from one shared thread. Serve
 * registers the object, moves it to the thread and claims the well-known name last, so a client
 * that finds the name finds the object already there.
 */
#include "support/InhibitServices.h"

#include <gtest/gtest.h>

namespace corbelle::test {

InhibitServices::~InhibitServices() {
  // The event loop must have ended before the members go, or a service could be destroyed while
  // still handling a call.
  thread_.quit();
  thread_.wait();
}

FakeInhibitService* InhibitServices::Serve(PrivateBus& bus, FakeInhibitService::Kind kind) {
  const bool portal = kind == FakeInhibitService::Kind::Portal;
  QDBusConnection connection = bus.Connect(portal ? "portal" : "login");
  auto& service = services_.emplace_back(std::make_unique<FakeInhibitService>(kind));
  // Registered before it moves, so what the bus hangs on it moves along.
  EXPECT_TRUE(connection.registerVirtualObject(portal ? "/org/freedesktop/portal/desktop"
                                                      : "/org/freedesktop/login1",
                                               service.get(), QDBusConnection::SubPath));
  service->moveToThread(&thread_);
  // Has no effect when an earlier Serve already started the thread.
  thread_.start();
  EXPECT_TRUE(connection.registerService(portal ? "org.freedesktop.portal.Desktop"
                                                : "org.freedesktop.login1"));
  return service.get();
}

} // namespace corbelle::test
