/*
 * Waits for descriptors by polling without blocking for a short, self-adjusting spell, then by a
 * blocking sleep. Poll carries the spell length and the count of forced sleeps from one wait to
 * the next, so an instance's past waits shape its next one.
 */
#include "dbclient/procwait.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace {

// A spell shorter than this is not worth its polls.
constexpr std::chrono::microseconds kShortestSpell{10};

int Sleep(struct pollfd* watched, nfds_t count, const std::optional<ShortWait::Deadline>& deadline) {
  for (;;) {
    int timeout = -1;
    if (deadline) {
      // Rounded up, since 0.3 ms cut to 0 would end the wait before its deadline.
      auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
      // A deadline already past still gets one look, so input that is ready is reported.
      if (left.count() <= 0) return poll(watched, count, 0);
      timeout = static_cast<int>(std::min<long long>(left.count(), INT32_MAX));
    }
    int ready = poll(watched, count, timeout);
    if (ready >= 0 || errno != EINTR) return ready;
  }
}

}  // namespace

const ShortWait::Machine ShortWait::kThisMachine = {Clock::now, [] { sched_yield(); }};

ShortWait::ShortWait(Sleeper sleep, const Machine& machine)
    : sleep_(sleep != nullptr ? sleep : Sleep), machine_(machine) {}

int ShortWait::Poll(struct pollfd* watched, nfds_t count, const std::optional<Deadline>& deadline) {
  if (sleepsLeft_ > 0) {
    // The last forced sleep restores the spell, so the wait after it polls again.
    if (--sleepsLeft_ == 0) spell_ = kLongestSpell;
    return sleep_(watched, count, deadline);
  }
  const Clock::time_point start = machine_.now();
  bool contended = false;
  while (spell_.count() > 0) {
    int ready = poll(watched, count, 0);
    if (ready > 0) {
      spell_ = kLongestSpell;
      return ready;
    }
    if (ready < 0 && errno != EINTR) return ready;
    const Clock::time_point turn = machine_.now();
    if (turn - start >= spell_) break;
    machine_.yield();
    // A turn given up to another process shows a processor in demand:
    // spinning on it would take its time from others.
    if (machine_.now() - turn >= kTurnGivenAway) {
      contended = true;
      break;
    }
  }
  int ready = sleep_(watched, count, deadline);
  if (contended) {
    spell_ = std::chrono::microseconds::zero();
    sleepsLeft_ = kSleepsAfterDemand;
  } else if (machine_.now() - start <= kLongestSpell) {
    // Measured with the sleep included, so even a spell of zero can recover.
    spell_ = kLongestSpell;
  } else {
    // Long waits take it through 100, 50, 25, 12, then 6, which becomes 0.
    spell_ /= 2;
    if (spell_ < kShortestSpell) spell_ = std::chrono::microseconds::zero();
  }
  return ready;
}
