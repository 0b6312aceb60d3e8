#pragma once
#include <string>

// The procedure server's log: one line per event (refused callers, killed
// workers, procedures that failed), with the time, on standard error
// unless another descriptor is given.
void LogServerEvent(const std::string& text);

// Where the log goes from now on (a worker's standard error carries what
// its procedures print, which the server logs a line at a time).
void SetServerLogDescriptor(int fd);

// A signal's name as the log and callers are told it ("SIGSEGV"), or its
// number when it has none.
std::string SignalName(int signal);
