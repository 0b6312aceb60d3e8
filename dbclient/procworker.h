#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "dbclient/procconfig.h"

// A worker of the procedure server: it takes one call at a time from the
// server (the caller's connection with the verified user name), loads the
// procedure library, calls its entry with the descriptor areas and the
// SQLCA, and answers on the caller's connection.

// What a worker tells the server on its control channel, one byte each:
// the request is read and the call runs; the reply is being sent; the
// reply is sent and the worker takes calls again.
inline constexpr char kWorkerCallRuns = 'r';
inline constexpr char kWorkerReplying = 's';
inline constexpr char kWorkerIdle = 'd';

// Serves calls handed over the control channel until it closes or a call
// ends the worker (a run that ended by a signal, a reply that made no
// progress). The configured limits of address space and processor time
// are set first. Returns the exit status.
int RunWorker(int control, const ServerConfig& config);

// The file a "path!entry" path names: a path without a directory is looked
// for in $SPSERVER/function, any other must be absolute; "<dir>/<name>" is "<dir>/lib<name>.so" (a
// name "X.dll" is the file "libX.so"). It must resolve inside one of the
// procedure directories. False with the client's SQLCODE and the reason.
bool ResolveProcedureLibrary(const std::string& path, const std::vector<std::string>& directories,
                             std::string* resolved, int32_t* code, std::string* reason);

// What the worker's program exports to procedure libraries (proccaller.h).
const char* WorkerCaller();
const char* WorkerCallDatabase();
int16_t WorkerHoldFlag();
// Logs the full text of a procedure's failure with the caller and the
// procedure.
void WorkerReportFailure(const char* text);
