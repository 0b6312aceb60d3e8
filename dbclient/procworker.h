#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "dbclient/procconfig.h"

// A worker of the procedure server: it takes one call at a time from the
// server (the caller's connection with the verified user name), loads the
// procedure library, calls its entry with the descriptor areas and the
// SQLCA, and answers on the caller's connection.

// Serves calls handed over the control channel until it closes or a call
// ends the worker (a run that ended by a signal). Returns the exit status.
int RunWorker(int control, const ServerConfig& config);

// The file a "path!entry" path names: a path without a directory is looked
// for in $SPSERVER/function; "<dir>/<name>" is "<dir>/lib<name>.so" (a
// name "X.dll" is the file "libX.so"). It must resolve inside one of the
// procedure directories. False with the client's SQLCODE and the reason.
bool ResolveProcedureLibrary(const std::string& path, const std::vector<std::string>& directories,
                             std::string* resolved, int32_t* code, std::string* reason);

// What the worker's program exports to procedure libraries (proccaller.h).
const char* WorkerCaller();
const char* WorkerCallDatabase();
int16_t WorkerHoldFlag();
