#include <gtest/gtest.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "dbclient/procwait.h"

namespace {

using std::chrono::microseconds;

class ShortWaitTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends_), 0); }
  void TearDown() override {
    for (int fd : ends_)
      if (fd >= 0) close(fd);
  }
  enum class Answer { kAtOnce, kWhileAsleep };
  // Waits on the first end for a byte that the second end sends before the
  // wait, or once the waiter sleeps and a little longer (a wait that the
  // spell surely missed), and reads it.
  int WaitForByte(ShortWait& wait, Answer answer) {
    std::thread writer;
    if (answer == Answer::kAtOnce) {
      EXPECT_EQ(write(ends_[1], "x", 1), 1);
    } else {
      writer = std::thread([this, waiter = gettid()] {
        while (!Sleeping(waiter)) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(write(ends_[1], "x", 1), 1);
      });
    }
    struct pollfd watched = {ends_[0], POLLIN, 0};
    int ready = wait.Poll(&watched, 1);
    if (writer.joinable()) writer.join();
    char byte;
    EXPECT_EQ(read(ends_[0], &byte, 1), 1);
    return ready;
  }
  // Whether the thread of this process sleeps (its state in /proc).
  static bool Sleeping(pid_t thread) {
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string line;
    std::getline(stat, line);
    size_t end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'S';
  }
  int ends_[2] = {-1, -1};
};

TEST_F(ShortWaitTest, WaitsThatTheSpellMissesShortenItToNoneAndAQuickAnswerBringsItBack) {
  // No turn counts as given away here: a busy machine would otherwise make
  // this waiter sleep at once for a while.
  ShortWait wait(std::chrono::hours(1));
  EXPECT_EQ(wait.Spell(), ShortWait::kLongestSpell);
  microseconds before = wait.Spell();
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(WaitForByte(wait, Answer::kWhileAsleep), 1);
    EXPECT_LT(wait.Spell(), before.count() == 0 ? microseconds(1) : before);
    before = wait.Spell();
    if (before.count() == 0) break;
  }
  EXPECT_EQ(wait.Spell(), microseconds::zero());
  // With no spell, a waiter sleeps; an answer that was there at once
  // shows that spinning pays again.
  EXPECT_EQ(WaitForByte(wait, Answer::kAtOnce), 1);
  EXPECT_EQ(wait.Spell(), ShortWait::kLongestSpell);
}

// With a caller and its worker on one processor, a turn given up goes to
// the other: the wait sleeps at once for a while (one system call where a
// spell takes three) and then tries a spell again.
TEST_F(ShortWaitTest, AProcessorInDemandMakesTheNextWaitsSleepAtOnce) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  // A thread that keeps the same processor busy takes the turns given up.
  std::atomic<bool> done{false};
  std::thread busy([&done] {
    while (!done.load(std::memory_order_relaxed)) {
    }
  });

  ShortWait wait;
  EXPECT_EQ(WaitForByte(wait, Answer::kWhileAsleep), 1);
  EXPECT_EQ(wait.Spell(), microseconds::zero());
  done = true;
  busy.join();
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);

  for (int i = 1; i < ShortWait::kSleepsAfterDemand; ++i) {
    EXPECT_EQ(WaitForByte(wait, Answer::kAtOnce), 1);
    EXPECT_EQ(wait.Spell(), microseconds::zero()) << i;
  }
  EXPECT_EQ(WaitForByte(wait, Answer::kAtOnce), 1);
  EXPECT_EQ(wait.Spell(), ShortWait::kLongestSpell);
}

TEST_F(ShortWaitTest, AClosedPeerEndsTheWait) {
  ShortWait wait;
  close(ends_[1]);
  ends_[1] = -1;
  struct pollfd watched = {ends_[0], POLLIN, 0};
  EXPECT_EQ(wait.Poll(&watched, 1), 1);
  EXPECT_NE(watched.revents & (POLLIN | POLLHUP), 0);
}

}  // namespace
