/*
 * Starts real programs through the platform layer and checks how they are found, what they receive
 * and who reaps them. Output is observed by pointing this process's standard output at a temporary
 * file while the child starts. The reaping tests set a program started by the layer beside a child
 * forked directly, which the layer must leave alone.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process_spawn.h"

namespace {

// Blocks until the child has ended, leaving it to be reaped.
void AwaitEnd(pid_t pid) {
  siginfo_t info{};
  // WNOWAIT reports the end but keeps the child's status, so a later waitpid can still collect it.
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
}

// True when the process is no longer a child of this one. If it has ended but was not reaped, this
// call reaps it and returns false, so ask only once.
bool Reaped(pid_t pid) {
  int status;
  return waitpid(pid, &status, WNOHANG) < 0 && errno == ECHILD;
}

// Runs the program with its standard output going to a file; returns what
// it wrote.
std::string OutputOf(const std::vector<std::string>& arguments) {
  char path[] = "/tmp/tq5_spawn_XXXXXX";
  const int file = mkstemp(path);
  EXPECT_GE(file, 0);
  // Text still buffered would otherwise be flushed into the file instead of the real output.
  std::fflush(stdout);
  const int savedOutput = dup(STDOUT_FILENO);
  dup2(file, STDOUT_FILENO);
  pid_t pid = 0;
  const int error = PlatformSpawnProgram(arguments, &pid);
  // Restored before any check runs, so failure messages do not land in the file.
  dup2(savedOutput, STDOUT_FILENO);
  close(savedOutput);
  close(file);
  EXPECT_EQ(error, 0);
  // The file is complete only once the program has ended.
  if (error == 0) waitpid(pid, nullptr, 0);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  unlink(path);
  return text.str();
}

TEST(ProcessSpawnTest, MissingProgramIsNotFound) {
  pid_t pid = 0;
  EXPECT_EQ(PlatformSpawnProgram({"tq5-no-such-program"}, &pid), ENOENT);
  EXPECT_EQ(PlatformSpawnProgram({"/tmp/tq5-no-such-directory/program"}, &pid), ENOENT);
  EXPECT_EQ(PlatformSpawnProgram({""}, &pid), ENOENT);
}

TEST(ProcessSpawnTest, ArgumentsArriveAsGiven) {
  // printf repeats its format for each further argument, so the brackets show where each one
  // begins and ends. A shell in between would have split or expanded these.
  EXPECT_EQ(OutputOf({"printf", "[%s]", "a;echo b", "$HOME", "`id`", "*"}),
            "[a;echo b][$HOME][`id`][*]");
}

TEST(ProcessSpawnTest, DescriptorsAboveTwoAreNotInherited) {
  // F_DUPFD gives the lowest free descriptor from 57 up, so the number may be higher than 57.
  const int open = fcntl(STDERR_FILENO, F_DUPFD, 57);  // without close-on-exec
  ASSERT_GE(open, 57);
  const std::string listing = OutputOf({"ls", "/proc/self/fd"});
  close(open);
  std::istringstream lines(listing);
  std::vector<std::string> descriptors;
  for (std::string line; std::getline(lines, line);) descriptors.push_back(line);
  EXPECT_EQ(std::count(descriptors.begin(), descriptors.end(), std::to_string(open)), 0)
      << listing;
  // Shows that the listing worked and that standard error is passed on; without it an empty
  // listing would satisfy the check above.
  EXPECT_EQ(std::count(descriptors.begin(), descriptors.end(), "2"), 1) << listing;
}

TEST(ProcessSpawnTest, ReapsOnlyItsOwnEndedPrograms) {
  pid_t started = 0;
  ASSERT_EQ(PlatformSpawnProgram({"true"}, &started), 0);
  const pid_t other = fork();
  ASSERT_GE(other, 0);
  // _exit keeps the child from running the test program's exit handlers or flushing its copied
  // buffers.
  if (other == 0) _exit(0);
  // Both must have ended before the reaping call, or the result would depend on timing.
  AwaitEnd(started);
  AwaitEnd(other);
  PlatformReapEndedPrograms();
  EXPECT_TRUE(Reaped(started));
  int status = -1;
  EXPECT_EQ(waitpid(other, &status, WNOHANG), other);  // still there to be reaped
}

TEST(ProcessSpawnTest, WaitsForItsOwnProgramAndGivesItsStatus) {
  pid_t started = 0;
  ASSERT_EQ(PlatformSpawnProgram({"sh", "-c", "sleep 0.2; exit 3"}, &started), 0);
  int status = -1;
  ASSERT_EQ(PlatformWaitProgram(started, &status), 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
  EXPECT_TRUE(Reaped(started));
  // Waited for once; another process is not waited for at all.
  EXPECT_EQ(PlatformWaitProgram(started, &status), ECHILD);
  const pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) _exit(0);
  EXPECT_EQ(PlatformWaitProgram(other, &status), ECHILD);
  // The refused wait leaves this child unreaped, so the test collects it itself.
  EXPECT_EQ(waitpid(other, &status, 0), other);
}

}  // namespace
