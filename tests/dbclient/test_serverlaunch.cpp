// The end of a process a test launched: bounded, whatever the process
// does with SIGTERM, and reaped.
#include <errno.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <gtest/gtest.h>

#include "tests/dbclient/serverlaunch.h"

namespace {

// Starts a child that ignores SIGTERM or not, and returns once it has
// settled its handling (it says so through a pipe), so that the stop
// finds it as it means to be.
pid_t StartChild(bool deafToTerm) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    if (deafToTerm) signal(SIGTERM, SIG_IGN);
    close(ready[0]);
    char byte = 1;
    if (write(ready[1], &byte, 1) != 1) _exit(2);
    for (;;) pause();
  }
  close(ready[1]);
  char byte = 0;
  ssize_t got = child > 0 ? read(ready[0], &byte, 1) : -1;
  close(ready[0]);
  return got == 1 ? child : -1;
}

bool Reaped(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) < 0 && errno == ECHILD; }

TEST(LaunchedProcessStopTest, AProcessThatEndsAtTheTermIsReapedWithThatEnd) {
  pid_t child = StartChild(false);
  ASSERT_GT(child, 0);
  int status = StopLaunchedProcess(child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_TRUE(Reaped(child));
}

// A process deaf to SIGTERM, as a server hung in its sanitizer's checks at
// exit is, is killed after the grace.
TEST(LaunchedProcessStopTest, AProcessDeafToTheTermIsKilledAfterTheGraceAndReaped) {
  pid_t child = StartChild(true);
  ASSERT_GT(child, 0);
  int status = StopLaunchedProcess(child, std::chrono::seconds(1));
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_TRUE(Reaped(child));
}

}  // namespace
