#include "dbclient/procwait.h"

#include <sched.h>

#include <cerrno>

namespace {

// A spell shorter than this is not worth its polls.
constexpr std::chrono::microseconds kShortestSpell{10};

}  // namespace

int ShortWait::Poll(struct pollfd* watched, nfds_t count) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  while (spell_.count() > 0) {
    int ready = poll(watched, count, 0);
    if (ready > 0) {
      spell_ = kLongestSpell;
      return ready;
    }
    if (ready < 0 && errno != EINTR) return ready;
    if (Clock::now() - start >= spell_) break;
    sched_yield();
  }
  int ready;
  do {
    ready = poll(watched, count, -1);
  } while (ready < 0 && errno == EINTR);
  if (Clock::now() - start <= kLongestSpell) {
    spell_ = kLongestSpell;
  } else {
    spell_ /= 2;
    if (spell_ < kShortestSpell) spell_ = std::chrono::microseconds::zero();
  }
  return ready;
}
