/*
 * Checks how a console line is read from a descriptor, from plain pipes to a password on a
 * pseudo-terminal. Pipes filled in advance stand in for typed input and test cutting, end of input
 * and the prompts of a connect. For passwords a forked child reads from the terminal's slave side
 * while the test plays the user on the master side. The test must see the echo go off before it
 * types or sends a signal, because only then is the child reading.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "dbclient/cliconnect.h"
#include "dbclient/consoleline.h"
#include "tests/dbclient/dbfixture.h"

namespace {

// A pipe whose read end stands in for an input.
struct Pipe {
  int fds[2];
  Pipe() { EXPECT_EQ(pipe(fds), 0); }
  ~Pipe() {
    close(fds[0]);
    if (fds[1] >= 0) close(fds[1]);
  }
  // Writes before anyone reads, which works because the texts are far smaller than a pipe holds; a
  // larger one would block the test.
  void Write(const std::string& text) {
    EXPECT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  void CloseWrite() {
    close(fds[1]);
    // Marks the write end as closed, so the destructor does not close a number that may by then
    // belong to another descriptor.
    fds[1] = -1;
  }
};

TEST(ConsoleLineTest, ALongLineIsCutAndTheRestDropped) {
  Pipe input;
  // With a 32-byte buffer 31 characters and the terminating null fit. The 31 p's fit exactly, the
  // 40 q's lose their last nine, and "next" must still be read as a line of its own.
  input.Write(std::string(31, 'p') + "\n" + std::string(40, 'q') + "\nnext\n");
  input.CloseWrite();
  char buffer[32];
  EXPECT_EQ(ReadConsoleLine(input.fds[0], buffer, sizeof buffer, true), 31);
  EXPECT_EQ(std::string(buffer), std::string(31, 'p'));
  EXPECT_EQ(ReadConsoleLine(input.fds[0], buffer, sizeof buffer, false), 31);
  EXPECT_EQ(std::string(buffer), std::string(31, 'q'));
  EXPECT_EQ(ReadConsoleLine(input.fds[0], buffer, sizeof buffer, true), 4);
  EXPECT_STREQ(buffer, "next");
  // At the end of input the result is -1, which keeps it apart from an empty line.
  EXPECT_EQ(ReadConsoleLine(input.fds[0], buffer, sizeof buffer, true), -1);
}

bool EchoOn(int fd) {
  struct termios settings;
  return tcgetattr(fd, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
}

// Waits until the terminal's echo is off (the child is reading), a bounded
// number of times.
bool WaitForEchoOff(int fd) {
  // 2000 turns of 5 ms bound the wait to about 10 seconds, so a child that never turns the echo
  // off fails the test instead of hanging it.
  for (int i = 0; i < 2000; ++i) {
    if (!EchoOn(fd)) return true;
    usleep(5000);
  }
  return false;
}

// A child reads a password on a pseudo-terminal.
struct PasswordChild {
  int master = -1;
  int slave = -1;
  pid_t pid = -1;

  void Start() {
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    ASSERT_TRUE(EchoOn(slave));
    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      setsid();
      char buffer[32];
      long length = ReadConsoleLine(slave, buffer, sizeof buffer, false);
      // Reports the comparison through the exit status; _exit keeps the forked copy from running
      // the test program's exit handlers.
      _exit(length == 6 && std::strcmp(buffer, "secret") == 0 ? 0 : 1);
    }
  }
  ~PasswordChild() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
};

TEST(ConsoleLineTest, APasswordIsReadWithoutEchoAndTheTerminalComesBack) {
  PasswordChild child;
  child.Start();
  ASSERT_TRUE(WaitForEchoOff(child.slave));
  ASSERT_EQ(write(child.master, "secret\n", 7), 7);
  int status = 0;
  ASSERT_EQ(waitpid(child.pid, &status, 0), child.pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(EchoOn(child.slave));
  // Nothing of the password came back on the terminal.
  char echoed[64] = {};
  // Without O_NONBLOCK this read would wait forever in the good case, where nothing was echoed.
  fcntl(child.master, F_SETFL, O_NONBLOCK);
  ssize_t got = read(child.master, echoed, sizeof echoed - 1);
  EXPECT_EQ(std::string(echoed, got > 0 ? got : 0).find("secret"), std::string::npos);
}

TEST(ConsoleLineTest, ASignalDuringThePasswordRestoresTheTerminal) {
  for (int signal : {SIGINT, SIGTERM}) {
    PasswordChild child;
    child.Start();
    ASSERT_TRUE(WaitForEchoOff(child.slave));
    kill(child.pid, signal);
    int status = 0;
    ASSERT_EQ(waitpid(child.pid, &status, 0), child.pid);
    // The child must die of the signal itself, not exit normally after restoring the echo, so that
    // its parent sees the true cause.
    ASSERT_TRUE(WIFSIGNALED(status)) << signal;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_TRUE(EchoOn(child.slave)) << signal;
  }
}

using PromptTest = DatabaseDirectoryTest;

// With prompting off and PROMPTPW set, every connect asks for the user id
// and the password.
TEST_F(PromptTest, TwoConnectsAskTwice) {
  Pipe input;
  // Two lines for each connect: the first must take no more than its own two, or the second would
  // find the input used up.
  input.Write("alice\nsecret\nbob\nother\n");
  input.CloseWrite();
  int savedInput = dup(STDIN_FILENO);
  dup2(input.fds[0], STDIN_FILENO);
  setenv("PROMPTPW", "1", 1);
  SetDatabasePrompting(false);
  StdoutCapture output;
  for (int i = 0; i < 2; ++i) {
    SQLHENV environment = nullptr;
    SQLHDBC connection = nullptr;
    ASSERT_EQ(ConnectClientDatabase(&environment, &connection, "sample"), nullptr);
    EXPECT_EQ(DisconnectDatabase(environment, connection), nullptr);
  }
  std::string printed = output.Text();
  SetDatabasePrompting(true);
  unsetenv("PROMPTPW");
  dup2(savedInput, STDIN_FILENO);
  close(savedInput);
  EXPECT_EQ(printed, ">Enter User id:\n>Enter password:\n>Enter User id:\n>Enter password:\n");
}

}  // namespace
