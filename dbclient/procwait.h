#pragma once
#include <poll.h>

#include <chrono>

// Waiting for a peer that is expected to answer soon. A call through the
// procedure server is a round trip of a few tens of microseconds, and
// putting a process to sleep and waking it again costs about as much on
// each side. So a waiter first polls for a short spell, giving its
// processor up at each turn to whatever else is ready to run there, and
// sleeps only when the spell did not catch the input. A turn that another
// process took shows the processor in demand and ends the spell. The
// spell adapts: each wait it does not catch, or that found the processor
// in demand, halves it, down to none, and a wait short enough to have been
// caught brings it back whole.
class ShortWait {
public:
  static constexpr std::chrono::microseconds kLongestSpell{100};

  // As poll() without a time limit: the number of descriptors with events,
  // or -1 with errno (an interruption by a signal is waited through).
  int Poll(struct pollfd* watched, nfds_t count);

  std::chrono::microseconds Spell() const { return spell_; }

private:
  std::chrono::microseconds spell_ = kLongestSpell;
};
