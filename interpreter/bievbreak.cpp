/*
 * A request sets an atomic flag, and the default poller reads and clears it in one step, so one
 * request answers one poll.
 */
#include "interpreter/bievbreak.h"

#include <atomic>

namespace {

std::atomic<bool> g_breakFlag{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the break flag is set in a signal handler");

bool TakeBreakFlag() { return g_breakFlag.exchange(false); }

BreakPoller g_poller = TakeBreakFlag;

}  // namespace

void RequestUserBreak() { g_breakFlag.store(true); }

BreakPoller SetBreakPoller(BreakPoller poller) {
  BreakPoller previous = g_poller;
  // Null selects the default, so PollUserBreak can call the pointer unchecked.
  g_poller = poller ? poller : TakeBreakFlag;
  return previous;
}

bool PollUserBreak() { return g_poller(); }
