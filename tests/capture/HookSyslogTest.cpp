// The hook's reports reach the system log. The test gives a child process a private /dev with
// a log socket of its own, so it reads back exactly what was written and needs no log daemon.
#include "capture/MessageHook.h"
#include "platform/desktop/msgbox/FakeMessageBox.h"
#include "platform/desktop/window/FakeWindowSystem.h"
#include "platform/system/eventlog/SyslogEventLog.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace corbelle {
namespace {

constexpr int kNoNamespace = 77;

// In the child: a log socket at /dev/log of a private /dev; reports one error through the hook
// and writes each received datagram to out, one per line.
[[noreturn]] void ReportIntoPrivateLog(int out) {
  if (unshare(CLONE_NEWNS) != 0 ||
      mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("tmpfs", "/dev", "tmpfs", 0, "size=64k") != 0)
    _exit(kNoNamespace);
  const int sock = socket(AF_UNIX, SOCK_DGRAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, "/dev/log");
  if (sock < 0 || bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    _exit(kNoNamespace);
  timeval timeout{5, 0};
  setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);

  HookOwner owner;
  MessageHook hook("WaveInRecorder", owner,
                   {std::make_shared<platform::FakeWindowSystem>(),
                    std::make_shared<platform::SyslogEventLog>(),
                    std::make_shared<platform::FakeMessageBox>()});
  hook.sc_UnSubclass(0x40);

  char datagram[1024];
  const ssize_t got = recv(sock, datagram, sizeof datagram - 1, 0);
  if (got > 0) {
    [[maybe_unused]] const ssize_t written = write(out, datagram, static_cast<std::size_t>(got));
  }
  _exit(got > 0 ? 0 : 1);
}

TEST(HookSyslogTest, AReportIsAnErrorEntryOfTheProgramInTheSystemLog) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFds[0]);
    ReportIntoPrivateLog(pipeFds[1]);
  }
  close(pipeFds[1]);
  std::string received;
  char chunk[256];
  for (ssize_t n; (n = read(pipeFds[0], chunk, sizeof chunk)) > 0;)
    received.append(chunk, static_cast<std::size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kNoNamespace)
    GTEST_SKIP() << "no private mount namespace here (needs root or user namespaces)";
  ASSERT_EQ(WEXITSTATUS(status), 0) << "nothing reached the log socket";

  // <11>: user facility, error priority.
  EXPECT_EQ(received.rfind("<11>", 0), 0u) << received;
  EXPECT_NE(received.find("corbelle[" + std::to_string(child) + "]: "), std::string::npos)
      << received;
  EXPECT_NE(received.find(": WaveInRecorder.sc_UnSubclass: Window handle isn't subclassed"),
            std::string::npos)
      << received;
}

} // namespace
} // namespace corbelle
