/*
 * Answers questions about the current procedure call by finding, at run time, functions that the
 * running program exports. Each answer falls back to a neutral value (NULL, 0, an empty list or no
 * action) when the export is absent, so the same library code runs in a worker and elsewhere. The
 * call database and the last failed lookup are kept here as plain state instead, the latter
 * separately for each thread.
 */
#include "dbclient/proccaller.h"

#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace {

using CallerFunction = const char* (*)();
using HoldFunction = int16_t (*)();
using ReportFunction = void (*)(const char*);
using ListFunction = const char* const* (*)();
using StopFunction = void (*)(int);

template <typename Function>
Function FindWorkerExport(const char* name) {
  // RTLD_DEFAULT searches the program and its globally visible libraries, so nothing here links
  // against the worker; a missing name gives NULL.
  return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

// The texts of a worker's NULL-terminated list; empty outside a worker.
std::vector<std::string> WorkerList(ListFunction list) {
  std::vector<std::string> texts;
  for (const char* const* item = list != nullptr ? list() : nullptr; item != nullptr && *item != nullptr;
       ++item)
    texts.emplace_back(*item);
  return texts;
}

std::string callDatabase;
bool callDatabaseSet = false;

// The location text of the thread's last failed lookup (empty: none), and
// why it failed.
thread_local std::string failedLocation;
thread_local std::string failedReason;

}  // namespace

const char* ProcedureCaller() {
  // The static keeps the address, or its absence, from the first call on; the exported function
  // itself is asked anew each time, since the caller changes between calls.
  static CallerFunction caller = FindWorkerExport<CallerFunction>("tq5srv_verified_caller");
  return caller != nullptr ? caller() : nullptr;
}

bool InProcedureWorker() {
  static const bool worker = FindWorkerExport<CallerFunction>("tq5srv_verified_caller") != nullptr;
  return worker;
}

std::vector<std::string> ProcedureBuilders() {
  static ListFunction builders = FindWorkerExport<ListFunction>("tq5srv_builders");
  return WorkerList(builders);
}

std::vector<std::string> ProcedureBuildRoots() {
  static ListFunction roots = FindWorkerExport<ListFunction>("tq5srv_build_roots");
  return WorkerList(roots);
}

int16_t ProcedureServerHoldFlag() {
  static HoldFunction hold = FindWorkerExport<HoldFunction>("tq5srv_hold_flag");
  return hold != nullptr ? hold() : 0;
}

void ReportProcedureFailure(const char* text) {
  static ReportFunction report = FindWorkerExport<ReportFunction>("tq5srv_report_failure");
  if (report != nullptr) report(text);
}

void StopWorkerAfterCall(int signal) {
  static StopFunction stop = FindWorkerExport<StopFunction>("tq5srv_stop_after_call");
  if (stop != nullptr) stop(signal);
}

FaultAnswer WorkerFaultAnswer() { return FindWorkerExport<FaultAnswer>("tq5srv_answer_fault"); }

void SetProcedureCallDatabase(const char* database) {
  // The flag keeps an empty name apart from no setting: "" is then answered as it stands, while
  // NULL lets TQ5DBDFT decide again.
  callDatabaseSet = database != nullptr;
  callDatabase = database != nullptr ? database : "";
}

const char* ProcedureCallDatabase() {
  static CallerFunction worker = FindWorkerExport<CallerFunction>("tq5srv_call_database");
  if (worker != nullptr) return worker();
  if (callDatabaseSet) return callDatabase.c_str();
  const char* fromEnvironment = std::getenv("TQ5DBDFT");
  return fromEnvironment != nullptr ? fromEnvironment : "";
}

void NoteProcedureLookup(const char* location, const char* reason) {
  failedLocation = location != nullptr ? location : "";
  failedReason = reason != nullptr ? reason : "";
}

const char* FailedProcedureLookup(const char* procedure) {
  if (failedLocation.empty() || procedure == nullptr) return nullptr;
  // The location arrives as the host variable held it: blank-padded.
  std::string name = procedure;
  // For a name of blanks alone, find_last_not_of gives npos, and npos + 1 is 0, so the whole name
  // is erased and matches no noted location.
  name.erase(name.find_last_not_of(' ') + 1);
  if (name != failedLocation) return nullptr;
  // Clearing the location makes the answer a single one; the reason stays, so the returned pointer
  // holds until the thread's next NoteProcedureLookup.
  failedLocation.clear();
  return failedReason.c_str();
}
