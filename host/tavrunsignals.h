#pragma once
#include <csetjmp>

// The console host's signal guard around a whole run. SIGINT, SIGABRT,
// SIGSEGV, SIGTERM, SIGILL and SIGFPE jump back to the context saved in the
// jump buffer; SIGQUIT (Ctrl-\) asks the evaluation loop for a user break
// instead. Linux has no SIGBREAK.

// Where the handlers jump to: the host saves its context here with
// sigsetjmp (the signal mask saved) before it installs them.
sigjmp_buf& TavrunJumpBuffer();

// Installs the handlers, saving the previous ones.
void InstallTavrunSignals();
// Puts back every previous handler that was replaced.
void RestoreTavrunSignals();
