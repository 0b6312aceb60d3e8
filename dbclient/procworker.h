#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "dbclient/procconfig.h"

// A worker of the procedure server: the server hands it a caller's
// connection with the verified user name, and it serves that caller's
// calls (loads the procedure library, calls its entry with the descriptor
// areas and the SQLCA, answers on the connection) until the caller hangs
// up, the connection cannot be read on, or the server asks for the worker
// back; the server then keeps the connection for the caller's next call.

// The control channel (a packet socket, the worker's descriptor 3). The
// server sends a caller's connection (kControlCaller, the user name, the
// descriptor), or asks for the worker back (kControlGiveBack); the worker
// tells it that it gave its caller's connection back and takes another
// (kWorkerFree). What a call does, the worker keeps in the shared record
// of its descriptor 4 (procactivity.h). Descriptor 5 holds the server's
// configuration (HandedServerConfig), read once at the worker's start;
// descriptor 6 the program the worker was started from, which it closes.
inline constexpr int kWorkerControlDescriptor = 3;
inline constexpr int kWorkerActivityDescriptor = 4;
inline constexpr int kWorkerConfigDescriptor = 5;
inline constexpr int kWorkerProgramDescriptor = 6;
inline constexpr char kControlCaller = 'c';
inline constexpr char kControlGiveBack = 'g';
inline constexpr char kWorkerFree = 'f';

// Serves callers handed over the control channel until it closes or a
// call ends the worker (a run that ended by a signal, a reply that made no
// progress). The configured limits of address space and processor time
// are set first. Returns the exit status.
int RunWorker(int control, const ServerConfig& config);

// What the worker's program exports to procedure libraries (proccaller.h).
const char* WorkerCaller();
const char* WorkerCallDatabase();
int16_t WorkerHoldFlag();
// Logs the full text of a procedure's failure with the caller and the
// procedure.
void WorkerReportFailure(const char* text);
// A stop signal ended the current call's run: the worker answers the call
// and then ends by the signal.
void WorkerStopAfterCall(int signal);
// Answers the current call, whose run a fault in native code ended, with
// the text, by the reply prepared before the run, and ends the worker;
// only what a signal handler may call.
[[noreturn]] void WorkerAnswerFault(const char* text);
