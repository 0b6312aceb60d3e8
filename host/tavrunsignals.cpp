#include "host/tavrunsignals.h"

#include "interpreter/bievbreak.h"

namespace {

sigjmp_buf g_jump;
volatile sig_atomic_t g_runAlive = 1;

void OnEndingSignal(int) {
  g_runAlive = 0;
  siglongjmp(g_jump, 1);
}

void OnBreakSignal(int) { RequestUserBreak(); }

}  // namespace

TavrunSignalGuard::TavrunSignalGuard() {
  g_runAlive = 1;
  for (size_t i = 0; i < kSignalCount; ++i) {
    struct sigaction action = {};
    bool asksForBreak = kSignals[i] == SIGQUIT;
    action.sa_handler = asksForBreak ? OnBreakSignal : OnEndingSignal;
    // A break lets an answer being read from the terminal go on.
    action.sa_flags = asksForBreak ? SA_RESTART : 0;
    sigemptyset(&action.sa_mask);
    installed_[i] = sigaction(kSignals[i], &action, &previous_[i]) == 0;
  }
}

sigjmp_buf& TavrunSignalGuard::JumpBuffer() { return g_jump; }

bool TavrunSignalGuard::RunAlive() { return g_runAlive != 0; }

void TavrunSignalGuard::Restore() {
  for (size_t i = 0; i < kSignalCount; ++i) {
    if (installed_[i]) sigaction(kSignals[i], &previous_[i], nullptr);
    installed_[i] = false;
  }
}
