// The main window keeps the machine awake while it records, over a private session bus with a
// portal of the test's own: the portal is asked at the Start and its request closed at the Stop.
#include "AppFixture.h"

#include "platform/inhibit/DBusInhibitor.h"
#include "support/Control.h"
#include "support/Eventually.h"
#include "support/InhibitServices.h"

#include <QComboBox>
#include <QPushButton>

namespace corbelle::testing {
namespace {

class KeepAwake : public AppFixture {
protected:
  test::InhibitServices services_;
};

TEST_F(KeepAwake, ThePortalIsAskedWhileRecordingAndLetGoAtTheStop) {
  test::PrivateBus session(dir_, "session");
  auto* portal = services_.Serve(session, test::FakeInhibitService::Kind::Portal);
  Form1Services window = MakeServices();
  window.inhibitor = std::make_shared<platform::DBusInhibitor>(
      [&] { return session.Connect("recorder"); }, [] { return QDBusConnection(QString()); },
      eventLog_);
  Form1 form(std::move(window));
  test::Control<QComboBox>(form, "cboDev")->setCurrentIndex(0);
  auto* startStop = test::Control<QPushButton>(form, "cmdDo");

  EXPECT_TRUE(portal->Calls().empty()) << "nothing is asked before a recording";
  startStop->click();
  ASSERT_TRUE(form.Engine().Recording().IsRecording());
  ASSERT_EQ(portal->Calls().size(), 1u);
  EXPECT_EQ(portal->Calls()[0], "org.freedesktop.portal.Inhibit.Inhibit "
                                "/org/freedesktop/portal/desktop");
  Deliver(1, Ramp(5120, -100));
  EXPECT_EQ(portal->Calls().size(), 1u) << "one request for the whole take";

  startStop->click();
  EXPECT_TRUE(test::Eventually([&] { return portal->Calls().size() == 2; }))
      << "the request was not closed at the stop";
  EXPECT_EQ(portal->Calls().back(),
            QString("org.freedesktop.portal.Request.Close ") + test::FakeInhibitService::kRequest);
  EXPECT_TRUE(eventLog_->Lines().empty());
}

} // namespace
} // namespace corbelle::testing
