#pragma once

// The user's break request. A host's signal handler (SIGQUIT) sets the
// process-wide break flag; the evaluation loop asks the break poller each
// time its unit budget is spent, and suspends the run when it answers true.

// Sets the break flag; safe in a signal handler.
void RequestUserBreak();

// True when a break was asked for since the last poll.
using BreakPoller = bool (*)();
// Installs a poller (NULL: the default, which reads and clears the break
// flag); returns the one it replaces.
BreakPoller SetBreakPoller(BreakPoller poller);
bool PollUserBreak();
