/*
 * Checks that HostBeep sends the bell character to a terminal and nothing to a pipe, with standard
 * output redirected to each in turn.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/console_dialog.h"

namespace {

// Runs HostBeep with standard output on the descriptor, then gives the
// test its own standard output back.
void BeepOnto(int descriptor) {
  // Flushed before the switch, so that text already buffered does not reach the descriptor under
  // test.
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  ASSERT_GE(saved, 0);
  dup2(descriptor, STDOUT_FILENO);
  HostBeep();
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
}

std::string Drain(int descriptor) {
  // The pipe's write end is still open, so a blocking read of an empty pipe would hang.
  fcntl(descriptor, F_SETFL, O_NONBLOCK);
  char buffer[16];
  const ssize_t got = read(descriptor, buffer, sizeof buffer);
  return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : std::string();
}

TEST(ConsoleBeep, ReachesOnlyATerminal) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  BeepOnto(slave);
  EXPECT_EQ(Drain(master), "\a");
  close(master);
  close(slave);

  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  BeepOnto(pipeEnds[1]);
  EXPECT_EQ(Drain(pipeEnds[0]), "");
  close(pipeEnds[0]);
  close(pipeEnds[1]);
}

}  // namespace
