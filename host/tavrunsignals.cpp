/*
 * Swaps in the run's signal handlers and remembers the old ones, with three arrays sharing one
 * index per signal. The jump buffer must be filled before installing, because an ending signal
 * leaves the interrupted code for good.
 */
#include "host/tavrunsignals.h"

#include <csignal>
#include <cstddef>

#include "interpreter/bievbreak.h"

namespace {

constexpr int kSignals[] = {SIGINT, SIGABRT, SIGSEGV, SIGTERM, SIGILL, SIGFPE, SIGQUIT};
constexpr size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];

sigjmp_buf g_jump;
struct sigaction g_previous[kSignalCount];
bool g_installed[kSignalCount] = {};

void OnEndingSignal(int) { siglongjmp(g_jump, 1); }

void OnBreakSignal(int) { RequestUserBreak(); }

}  // namespace

sigjmp_buf& TavrunJumpBuffer() { return g_jump; }

void InstallTavrunSignals() {
  for (size_t i = 0; i < kSignalCount; ++i) {
    struct sigaction action = {};
    bool asksForBreak = kSignals[i] == SIGQUIT;
    action.sa_handler = asksForBreak ? OnBreakSignal : OnEndingSignal;
    // A break lets an answer being read from the terminal go on.
    action.sa_flags = asksForBreak ? SA_RESTART : 0;
    sigemptyset(&action.sa_mask);
    // Only a successful call fills the saved action, so only that one is marked for restoring.
    g_installed[i] = sigaction(kSignals[i], &action, &g_previous[i]) == 0;
  }
}

void RestoreTavrunSignals() {
  for (size_t i = 0; i < kSignalCount; ++i) {
    if (g_installed[i]) sigaction(kSignals[i], &g_previous[i], nullptr);
    // With the mark cleared, a second restore does nothing.
    g_installed[i] = false;
  }
}
