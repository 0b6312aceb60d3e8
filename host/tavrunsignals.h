#pragma once
#include <csetjmp>
#include <csignal>
#include <cstddef>

// The console host's signal guard around a whole run. SIGINT, SIGABRT,
// SIGSEGV, SIGTERM, SIGILL and SIGFPE clear the run-alive flag and jump
// back to the context saved in the jump buffer; SIGQUIT (Ctrl-\) asks the
// evaluation loop for a user break instead. Linux has no SIGBREAK.
class TavrunSignalGuard {
public:
  // Installs the handlers, saving the previous ones.
  TavrunSignalGuard();
  ~TavrunSignalGuard() { Restore(); }
  TavrunSignalGuard(const TavrunSignalGuard&) = delete;
  TavrunSignalGuard& operator=(const TavrunSignalGuard&) = delete;

  // Where the handlers jump to; the caller saves its context here with
  // sigsetjmp (the signal mask saved) before the run.
  static sigjmp_buf& JumpBuffer();
  // Whether no signal ended the run.
  static bool RunAlive();

  // Puts back every previous handler that was replaced.
  void Restore();

private:
  static constexpr int kSignals[] = {SIGINT, SIGABRT, SIGSEGV, SIGTERM, SIGILL, SIGFPE, SIGQUIT};
  static constexpr size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];

  struct sigaction previous_[kSignalCount];
  bool installed_[kSignalCount] = {};
};
