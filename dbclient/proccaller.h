#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/zuexport.h"

// What a procedure library may ask about the call it runs in. The procedure
// server's worker answers through functions that its program exports
// (tq5srv_verified_caller, tq5srv_call_database, tq5srv_hold_flag,
// tq5srv_report_failure, tq5srv_stop_after_call, tq5srv_answer_fault,
// tq5srv_builders, tq5srv_build_roots); in any
// other process they are absent, and the answers are those of no call.

extern "C" {
// The user name of the current call's caller, as the procedure server
// verified it from the peer's credentials; NULL outside a worker.
ZU_EXPORT const char* ProcedureCaller();
}

// Whether this process is a procedure server's worker: its program exports
// the answers above. A worker's program runs nothing but calls.
bool InProcedureWorker();

// The users who may build procedures and the directories builds may
// write into (resolved), as the server's configuration names them; empty
// outside a worker.
std::vector<std::string> ProcedureBuilders();
std::vector<std::string> ProcedureBuildRoots();

// The server's hold flag (0 outside a worker).
int16_t ProcedureServerHoldFlag();

// Hands the full text of the current procedure's failure to the worker's
// log (through tq5srv_report_failure); nothing outside a worker.
void ReportProcedureFailure(const char* text);

// A stop signal (SIGTERM, SIGINT) ended the current call's run at a safe
// point: the worker answers the call and then ends by that signal.
// Nothing outside a worker.
void StopWorkerAfterCall(int signal);

// How a worker answers a call whose run a fault in native code ended (a
// synchronous signal, after which nothing of the run is trusted): it sends
// the caller a reply prepared before the run, with the text as its
// message, and ends at once, calling only what a signal handler may call.
// NULL outside a worker. Looked up outside the signal handler.
using FaultAnswer = void (*)(const char* text);
FaultAnswer WorkerFaultAnswer();

// The database that a procedure call runs against: what the client sends
// with each call (the caller's own setting, else TQ5DBDFT); in a worker,
// the database of the current call.
void SetProcedureCallDatabase(const char* database);
const char* ProcedureCallDatabase();

// The catalog lookup of an EXEC SQL CALL gives the text of its failure
// message in place of a location when it finds none; it notes that here,
// with why (NULL location: the last lookup found one). A call of that text
// as a procedure, on the same thread, is then not sent: it is answered
// SQLCODE -444 with the reason (FailedProcedureLookup gives it, once).
void NoteProcedureLookup(const char* failedLocation, const char* reason);
const char* FailedProcedureLookup(const char* procedure);
