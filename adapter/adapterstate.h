#pragma once
#include <cstdint>
#include <string>

#include "adapter/biobjectfile.h"
#include "adapter/entryarguments.h"

class ZiInterp;
class ZiProgramDecl;
class ZynCodeAdapter;
class ZynSimpleView;

// The process-wide state that the run path and the build entry share. One
// call runs at a time (see EntryLock).
struct AdapterState {
  ZiInterp* interp = nullptr;                 // made once, never destroyed
  ZynSimpleView* view = nullptr;              // "DummyTQ5RVNInterp", one reference held
  // "DummyTQ5RVNInterpCodeAdapter", one reference held: where the
  // interpreter's coded functions are published once calls from BASIC reach
  // the broker (the console "Print" among them).
  ZynCodeAdapter* codeAdapter = nullptr;
  bool keptLoaded = false;                    // the library pinned itself in the process

  // The run path's program and the object file it was read from.
  ZiProgramDecl* currentProgram = nullptr;
  std::string cachedPath;
  ObjectFileKey cachedKey;
  std::string savedBlock;  // the target part of the previous run's block

  bool serverRun = false;       // set by every run, never cleared
  int16_t userDebug = 0;        // the block's user-debug mode, reported to the stub
  bool insideServer = false;    // read by the precompile driver
  int32_t callCount = 0;        // of the latest run

  // The stored-procedure entry's arguments, checked against the entry's
  // parameters before the run (NULL for other callers), and the reason of
  // a refusal.
  const std::vector<EntryArgument>* entryArguments = nullptr;
  std::string argumentRefusal;
  // What ended a server run early (the message box it showed).
  std::string runEndText;
};

AdapterState& Adapter();

// Makes the interpreter, acquires the broker (asking it once for its mixin
// context), and makes and registers the view and the code adapter; each
// only when it is missing.
void EnsureInterpreterObjects();

// Takes the current program out of the interpreter and forgets it and its
// object file, so that the next run reads the file afresh.
void DropCurrentProgram();

// Resets the current program's modules after a failed run.
void ResetCurrentProgram();

// The process-wide lock that the adapter's entry points hold, so that one
// call or build runs at a time.
class EntryLock {
public:
  EntryLock();
  ~EntryLock();
  EntryLock(const EntryLock&) = delete;
  EntryLock& operator=(const EntryLock&) = delete;
};

// Installs, for its lifetime, the fatal-exit hook that ends the current
// call with ZuEndOfCall instead of the process.
class EndOfCallHook {
public:
  EndOfCallHook();
  ~EndOfCallHook();
  EndOfCallHook(const EndOfCallHook&) = delete;
  EndOfCallHook& operator=(const EndOfCallHook&) = delete;

private:
  void (*previous_)(int32_t);
};
