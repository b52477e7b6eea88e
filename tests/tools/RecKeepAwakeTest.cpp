// corbelle-rec keeps the machine awake for a whole take as the window does: the real program,
// recording from the null device, on private session and system buses where a portal or a login
// manager of the test's own answers. The services answer on a thread of their own, so the test
// only reads what they were asked.
#include "support/CoreApplication.h"
#include "support/Eventually.h"
#include "support/InhibitServices.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace corbelle::test {
namespace {

const QString kInhibit = "org.freedesktop.portal.Inhibit.Inhibit /org/freedesktop/portal/desktop";
const QString kClose =
    QString("org.freedesktop.portal.Request.Close ") + FakeInhibitService::kRequest;
constexpr auto kLimit = std::chrono::seconds(20);
constexpr std::uintmax_t kHeader = 46;

class RecKeepAwake : public ::testing::Test {
protected:
  static void SetUpTestSuite() { EnsureCoreApplication(); }

  // The program on the buses, its standard error kept beside the take.
  pid_t Spawn(std::vector<std::string> args, const std::string& sessionBus,
              const std::string& systemBus) {
    args.insert(args.begin(), CORBELLE_REC_PATH);
    std::vector<char*> argv;
    for (auto& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> own{"CORBELLE_CAPTURE=null", "DBUS_SESSION_BUS_ADDRESS=" + sessionBus,
                                 "DBUS_SYSTEM_BUS_ADDRESS=" + systemBus};
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e)
      if (!std::string_view(*e).starts_with("DBUS_") &&
          !std::string_view(*e).starts_with("CORBELLE_CAPTURE=") &&
          !std::string_view(*e).starts_with("DISPLAY="))
        env.push_back(*e);
    for (std::string& entry : own)
      env.push_back(entry.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), env.data()), 0);
    posix_spawn_file_actions_destroy(&files);
    return pid;
  }

  // The exit status; -1 when the program did not end in time (it is killed then).
  static int Wait(pid_t pid) {
    int status = 0;
    if (!Eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; }, kLimit)) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Whether the take has that many bytes of sound in its file while the program runs.
  static bool Holds(const std::string& take, std::uintmax_t bytes) {
    return Eventually(
        [&] {
          std::error_code ec;
          return std::filesystem::file_size(take, ec) >= kHeader + bytes && !ec;
        },
        kLimit);
  }

  static bool CallsAre(const FakeInhibitService& service, const std::vector<QString>& calls) {
    return Eventually([&] { return service.Calls() == calls; }, kLimit);
  }

  TempDir dir_;
  std::string take_ = dir_.File("take.wav");
  std::string err_ = dir_.File("stderr.txt");
  InhibitServices services_;
  PrivateBus session_{dir_, "session"};
  PrivateBus system_{dir_, "system"};
};

TEST_F(RecKeepAwake, ThePortalHoldsTheRequestForTheWholeTakeUntilASignalStopsIt) {
  auto* portal = services_.Serve(session_, FakeInhibitService::Kind::Portal);
  std::size_t calls = 0;
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    const std::string take = dir_.File(std::to_string(signal) + ".wav");
    const pid_t rec = Spawn({take, "--quiet"}, session_.Address(), system_.Address());
    ASSERT_TRUE(Eventually([&] { return portal->Calls().size() == calls + 1; }, kLimit))
        << "the take did not ask the portal";
    EXPECT_EQ(portal->Calls().back(), kInhibit);
    // Half a second of 44.1 kHz stereo: the take goes on holding the one request.
    ASSERT_TRUE(Holds(take, 88200));
    EXPECT_EQ(portal->Calls().size(), calls + 1) << "one request for the whole take";
    kill(rec, signal);
    EXPECT_EQ(Wait(rec), 0);
    calls += 2;
    EXPECT_EQ(portal->Calls().size(), calls);
    EXPECT_EQ(portal->Calls().back(), kClose) << "the request was left open at the stop";
  }
}

TEST_F(RecKeepAwake, TheLoginManagerLocksForATakeOfADurationAndTheLockEndsWithIt) {
  auto* login = services_.Serve(system_, FakeInhibitService::Kind::LoginManager);
  // No portal on the session bus: the login manager is asked.
  const pid_t rec =
      Spawn({take_, "--quiet", "--duration", "2"}, session_.Address(), system_.Address());
  ASSERT_TRUE(Eventually([&] { return login->LockHeld(); }, kLimit))
      << "the take took no lock of the login manager";
  EXPECT_EQ(Wait(rec), 0);
  EXPECT_FALSE(login->LockHeld());
  EXPECT_EQ(login->Calls().size(), 1u);
}

// A take that fails to start asks nothing, so it leaves nothing held; one with no bus at all
// records as it would anyway.
TEST_F(RecKeepAwake, AFailedStartAsksNothingAndNoBusIsNoReasonNotToRecord) {
  auto* portal = services_.Serve(session_, FakeInhibitService::Kind::Portal);
  const pid_t refused =
      Spawn({dir_.File("missing/take.wav"), "--quiet"}, session_.Address(), system_.Address());
  EXPECT_EQ(Wait(refused), 1);
  EXPECT_TRUE(portal->Calls().empty());

  const std::string nowhere = "unix:path=" + dir_.File("no-bus.socket");
  const pid_t alone = Spawn({take_, "--quiet", "--duration", "0.5"}, nowhere, nowhere);
  EXPECT_EQ(Wait(alone), 0);
  EXPECT_EQ(std::filesystem::file_size(take_), kHeader + 88200);
}

} // namespace
} // namespace corbelle::test
