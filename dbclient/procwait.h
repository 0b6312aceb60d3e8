#pragma once
#include <poll.h>

#include <chrono>
#include <optional>

// Waiting for a peer that is expected to answer soon. A call through the
// procedure server is a round trip of a few tens of microseconds, and
// putting a process to sleep and waking it again costs about as much on
// each side. So a waiter first polls for a short spell, giving its
// processor up at each turn to whatever else is ready to run there, and
// sleeps only when the spell did not catch the input. The spell adapts:
// each wait it does not catch halves it, down to none, and a wait short
// enough to have been caught brings it back whole. A turn that another
// process took shows the processor in demand (with as many callers and
// workers as processors, a caller and its worker share one): the spell
// ends, and the next waits sleep at once, which hands the processor over
// in one system call where a spell takes three, before a spell is tried
// again.
class ShortWait {
public:

  static constexpr std::chrono::microseconds kLongestSpell{100};
  // The waits that sleep at once after a spell found the processor in
  // demand.
  static constexpr int kSleepsAfterDemand = 16;
  // A turn given up that takes this long went to another process.
  static constexpr std::chrono::microseconds kTurnGivenAway{20};

  using Clock = std::chrono::steady_clock;
  using Deadline = Clock::time_point;
  // How a wait sleeps: as poll() until the deadline (none: no time limit),
  // an interruption by a signal waited through.
  using Sleeper = int (*)(struct pollfd* watched, nfds_t count, const std::optional<Deadline>& deadline);
  // What a wait reads of the machine it runs on: the clock, and a turn of
  // the processor given up. The rule above depends on nothing else, so a
  // test hands in a machine of its own.
  struct Machine {
    Clock::time_point (*now)();
    void (*yield)();
  };
  static const Machine kThisMachine;

  explicit ShortWait(Sleeper sleep = nullptr, const Machine& machine = kThisMachine);

  // As poll(): the number of descriptors with events, 0 once the deadline
  // (when there is one) passed first, or -1 with errno (an interruption by
  // a signal is waited through).
  int Poll(struct pollfd* watched, nfds_t count, const std::optional<Deadline>& deadline = {});

  std::chrono::microseconds Spell() const { return spell_; }

private:
  Sleeper sleep_;
  Machine machine_;
  std::chrono::microseconds spell_ = kLongestSpell;
  int sleepsLeft_ = 0;
};
