#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "dbclient/procwait.h"

namespace {

using std::chrono::microseconds;

// A machine of the test's own: its clock moves only when the wait gives a
// turn up (by the length a turn takes) or sleeps (by the length a sleep
// takes), so the wait's rule is seen whatever the real machine is doing.
struct FakeMachine {
  static inline ShortWait::Clock::time_point now{};
  static inline microseconds turnTakes{1};
  static inline microseconds sleepTakes{1000};
  static inline int turnsGivenUp = 0;
  static inline int sleeps = 0;

  static void Reset(microseconds turn, microseconds sleep) {
    now = {};
    turnTakes = turn;
    sleepTakes = sleep;
    turnsGivenUp = 0;
    sleeps = 0;
  }
  static ShortWait::Clock::time_point Now() { return now; }
  static void Yield() {
    now += turnTakes;
    ++turnsGivenUp;
  }
  // A sleep that ends with the descriptor ready (the test sees to it).
  static int Sleep(struct pollfd* watched, nfds_t count, const std::optional<ShortWait::Deadline>&) {
    now += sleepTakes;
    ++sleeps;
    return poll(watched, count, 0);
  }
  static constexpr ShortWait::Machine kMachine = {Now, Yield};
};

class ShortWaitTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends_), 0); }
  void TearDown() override {
    for (int fd : ends_)
      if (fd >= 0) close(fd);
  }
  // Waits on the first end for a byte that is there at once, or that
  // arrives only as the wait goes to sleep (after the spell, if any); then
  // reads it.
  enum class Answer { kAtOnce, kWhileAsleep };
  int WaitForByte(ShortWait& wait, Answer answer) {
    peer_ = answer == Answer::kWhileAsleep ? ends_[1] : -1;
    if (answer == Answer::kAtOnce) {
      EXPECT_EQ(write(ends_[1], "x", 1), 1);
    }
    struct pollfd watched = {ends_[0], POLLIN, 0};
    int ready = wait.Poll(&watched, 1);
    char byte;
    EXPECT_EQ(read(ends_[0], &byte, 1), 1);
    return ready;
  }
  static ShortWait MakeWait() {
    return ShortWait(
        [](struct pollfd* watched, nfds_t count, const std::optional<ShortWait::Deadline>& deadline) {
          if (peer_ >= 0) {
            EXPECT_EQ(write(peer_, "x", 1), 1);
          }
          return FakeMachine::Sleep(watched, count, deadline);
        },
        FakeMachine::kMachine);
  }
  // The end that sends the byte when the wait sleeps, or -1.
  static inline int peer_ = -1;
  int ends_[2] = {-1, -1};
};

TEST_F(ShortWaitTest, WaitsThatTheSpellMissesShortenItToNoneAndAQuickAnswerBringsItBack) {
  // Turns come back at once: the processor is nobody else's.
  FakeMachine::Reset(microseconds(1), microseconds(1000));
  ShortWait wait = MakeWait();
  EXPECT_EQ(wait.Spell(), ShortWait::kLongestSpell);
  microseconds before = wait.Spell();
  int misses = 0;
  while (wait.Spell().count() > 0) {
    ASSERT_LT(++misses, 10);
    EXPECT_EQ(WaitForByte(wait, Answer::kWhileAsleep), 1);
    EXPECT_LT(wait.Spell(), before);
    before = wait.Spell();
  }
  // Each miss spun for its whole spell, giving up a turn at each poll.
  EXPECT_GT(FakeMachine::turnsGivenUp, ShortWait::kLongestSpell.count());
  // With no spell, a waiter sleeps at once; an answer there within a
  // spell's length shows that spinning pays again.
  const int turns = FakeMachine::turnsGivenUp;
  FakeMachine::sleepTakes = microseconds(5);
  EXPECT_EQ(WaitForByte(wait, Answer::kWhileAsleep), 1);
  EXPECT_EQ(FakeMachine::turnsGivenUp, turns);
  EXPECT_EQ(wait.Spell(), ShortWait::kLongestSpell);
  // An answer caught by the spell keeps it whole.
  EXPECT_EQ(WaitForByte(wait, Answer::kAtOnce), 1);
  EXPECT_EQ(wait.Spell(), ShortWait::kLongestSpell);
}

// With a caller and its worker on one processor, a turn given up goes to
// the other: the wait sleeps at once for a while (one system call where a
// spell takes three) and then tries a spell again.
TEST_F(ShortWaitTest, ATurnGivenAwayMakesTheNextWaitsSleepAtOnce) {
  FakeMachine::Reset(ShortWait::kTurnGivenAway, microseconds(5));
  ShortWait wait = MakeWait();
  EXPECT_EQ(WaitForByte(wait, Answer::kWhileAsleep), 1);
  EXPECT_EQ(FakeMachine::turnsGivenUp, 1);
  EXPECT_EQ(wait.Spell(), microseconds::zero());

  FakeMachine::turnTakes = microseconds(1);
  for (int i = 1; i < ShortWait::kSleepsAfterDemand; ++i) {
    EXPECT_EQ(WaitForByte(wait, Answer::kAtOnce), 1);
    EXPECT_EQ(wait.Spell(), microseconds::zero()) << i;
  }
  EXPECT_EQ(WaitForByte(wait, Answer::kAtOnce), 1);
  EXPECT_EQ(FakeMachine::turnsGivenUp, 1);
  EXPECT_EQ(FakeMachine::sleeps, ShortWait::kSleepsAfterDemand + 1);
  EXPECT_EQ(wait.Spell(), ShortWait::kLongestSpell);
}

// A turn that comes back a little short of the mark is not taken for one
// given away.
TEST_F(ShortWaitTest, ATurnShorterThanTheMarkKeepsSpinning) {
  FakeMachine::Reset(ShortWait::kTurnGivenAway - microseconds(1), microseconds(1000));
  ShortWait wait = MakeWait();
  EXPECT_EQ(WaitForByte(wait, Answer::kWhileAsleep), 1);
  EXPECT_GT(FakeMachine::turnsGivenUp, 1);
  EXPECT_EQ(wait.Spell(), ShortWait::kLongestSpell / 2);
}

// On the real machine, whatever it is doing: a byte sent while the waiter
// waits is read, and a closed peer ends the wait.
TEST_F(ShortWaitTest, OnThisMachineAByteSentDuringTheWaitIsRead) {
  ShortWait wait;
  for (int round = 0; round < 3; ++round) {
    std::thread writer([this] {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      EXPECT_EQ(write(ends_[1], "x", 1), 1);
    });
    struct pollfd watched = {ends_[0], POLLIN, 0};
    EXPECT_EQ(wait.Poll(&watched, 1), 1);
    writer.join();
    char byte;
    EXPECT_EQ(read(ends_[0], &byte, 1), 1);
  }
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
