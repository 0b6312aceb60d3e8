#pragma once
#include <string>

// The procedure server's log: one line on standard error per event
// (refused callers, killed workers, procedures that failed), with the time.
void LogServerEvent(const std::string& text);
