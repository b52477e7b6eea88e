// Standard error as a terminal: told apart from files and pipes, its width read, and boxes
// written on it as lines.
#include "platform/desktop/msgbox/TerminalMessageBox.h"
#include "platform/system/terminal/FakeTerminal.h"
#include "platform/system/terminal/PosixTerminal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace corbelle::platform {
namespace {

TEST(PosixTerminalTest, APseudoTerminalIsOneAndAPipeIsNot) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  const winsize size{24, 132, 0, 0};
  ASSERT_EQ(::ioctl(slave, TIOCSWINSZ, &size), 0);
  PosixTerminal terminal(slave);
  EXPECT_TRUE(terminal.IsTerminal());
  EXPECT_EQ(terminal.Columns(), 132);
  terminal.Write("0:01.0\r");
  char shown[16] = {};
  EXPECT_GT(::read(master, shown, sizeof shown - 1), 0);
  EXPECT_EQ(std::string(shown).substr(0, 6), "0:01.0");

  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  PosixTerminal notOne(pipe[1]);
  EXPECT_FALSE(notOne.IsTerminal());
  EXPECT_EQ(notOne.Columns(), Terminal::kDefaultColumns);
  for (const int fd : {slave, master, pipe[0], pipe[1]})
    ::close(fd);
}

// Nobody can press a button on a terminal: the answer is the one that changes nothing.
TEST(TerminalMessageBoxTest, WritesTheBoxAsALineAndAnswersTheHarmlessButton) {
  struct Case {
    unsigned flags;
    int answer;
  };
  for (const Case c :
       {Case{MessageBox::kWarning, MessageBox::kAnswerOk},
        Case{MessageBox::kOkCancel, MessageBox::kAnswerCancel},
        Case{MessageBox::kYesNo | MessageBox::kIconQuestion, MessageBox::kAnswerNo}}) {
    auto terminal = std::make_shared<FakeTerminal>(false);
    TerminalMessageBox box(terminal);
    EXPECT_EQ(box.Show("Device busy.", "Error in WaveIn.Start", c.flags), c.answer);
    EXPECT_EQ(terminal->Written(), "Error in WaveIn.Start: Device busy.\n");
  }
  // On a terminal a status line in progress is wiped first.
  auto terminal = std::make_shared<FakeTerminal>(true);
  terminal->Write("0:01.0  172 KB");
  TerminalMessageBox(terminal).Show("Device busy.", "Error", MessageBox::kWarning);
  EXPECT_EQ(terminal->Written(), "0:01.0  172 KB\r\x1b[KError: Device busy.\n");
}

} // namespace
} // namespace corbelle::platform
