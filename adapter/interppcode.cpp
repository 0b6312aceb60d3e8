#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "adapter/adapterstate.h"
#include "adapter/korvinel.h"
#include "adapter/runpath.h"
#include "adapter/runtokens.h"
#include "adapter/stubblock.h"
#include "dbclient/proccaller.h"
#include "foundation/bierrmsg.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuengine.h"
#include "foundation/zuerrlog.h"
#include "foundation/zuexcept.h"
#include "interpreter/bithread.h"
#include "symbols/bisym.h"
#include "symbols/bisym_scope.h"

namespace {

// The signals that end a run; the run guard jumps back from each.
constexpr int kRunSignals[] = {SIGINT, SIGABRT, SIGSEGV, SIGTERM, SIGILL, SIGFPE};
constexpr size_t kRunSignalCount = sizeof kRunSignals / sizeof kRunSignals[0];

sigjmp_buf g_runJump;
// Set while a run is guarded: only then does a signal jump back.
volatile sig_atomic_t g_runAlive = 0;
// The signal that cut the run short.
volatile sig_atomic_t g_runSignal = 0;
// How each signal was handled before the guard's handler came.
struct sigaction g_before[kRunSignalCount];
// The guard's handlers are in place.
bool g_installed = false;

void OnRunSignal(int signal) {
  if (g_runAlive != 0) {
    g_runAlive = 0;
    g_runSignal = signal;
    siglongjmp(g_runJump, 1);
  }
  // Between runs the signal is handled as before the guard came.
  for (size_t i = 0; i < kRunSignalCount; ++i) {
    if (kRunSignals[i] == signal) sigaction(signal, &g_before[i], nullptr);
  }
  raise(signal);
}

// The run guard's handlers of the signals. In a procedure worker, whose
// program runs nothing but calls and sets none of these handlers itself,
// the first run installs them and they stay for the process's life; a
// signal between runs is handled as the worker handled it before (the
// earlier handler is put back and the signal raised again). In any other
// host each run installs them and puts the host's back when it ends, so
// that the host's handlers, as they stand when it calls, are its own
// outside a run.
class RunSignalHandlers {
public:
  RunSignalHandlers() : kept_(InProcedureWorker()) {
    // A run within a run leaves the handlers to the outer one.
    if (g_installed) return;
    struct sigaction action = {};
    action.sa_handler = OnRunSignal;
    sigemptyset(&action.sa_mask);
    // Between runs the handler hands the signal on and returns: a system
    // call it broke into goes on.
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < kRunSignalCount; ++i) sigaction(kRunSignals[i], &action, &g_before[i]);
    g_installed = true;
    owner_ = true;
  }
  ~RunSignalHandlers() { Restore(); }
  RunSignalHandlers(const RunSignalHandlers&) = delete;
  RunSignalHandlers& operator=(const RunSignalHandlers&) = delete;

  void Restore() {
    if (kept_ || !owner_) return;
    for (size_t i = 0; i < kRunSignalCount; ++i) sigaction(kRunSignals[i], &g_before[i], nullptr);
    g_installed = false;
    owner_ = false;
  }

private:
  bool kept_;
  bool owner_ = false;  // this run installed them
};

// A run log: a new temporary file that receives the run's messages; the
// error log's previous name is back when the run ends.
class RunLog {
public:
  RunLog(const char* block, int allowLog, char** logName) {
    if (allowLog == 0 || !BlockAsksForLog(block)) return;
    std::fflush(stdout);
    char* name = GetTempFile("RVNR");
    if (name == nullptr) return;
    previous_ = ErrorLogFileName();
    if (record_filename(name) == 0) {
      Name() = name;
      if (logName != nullptr) *logName = Name().data();
      active_ = true;
    } else {
      unlink(name);
    }
    ZuFree(name);
  }
  ~RunLog() {
    if (active_) record_filename(previous_.c_str());
  }
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

private:
  // The latest run log's name, which the caller may read after the call.
  static std::string& Name() {
    static auto* name = new std::string;
    return *name;
  }

  std::string previous_;
  bool active_ = false;
};

// What a run leaves behind when it is cut short: the evaluator's running
// state, the scope and the engine mode go back to how they stood.
struct EngineContext {
  ThreadState* state = CurrentThreadState();
  CallFrame* frame = CurrentFrame();
  BiSymbol* scope = SymbolScopeState().currentScope;
  BiSymbol* context = SymbolScopeState().declarationContext;
  int32_t mode = GetEngineMode();

  void Restore() const {
    SetCurrentThreadState(state);
    SetCurrentFrame(frame);
    SymbolScopeState().currentScope = scope;
    SymbolScopeState().declarationContext = context;
    SetEngineMode(mode);
  }
};

// What ended a run that a signal cut short, for the caller and the log:
// the number, the signal and the procedure it struck in. (The line is not
// told: a native routine is called without the statement's place being
// kept, so the frame's last place may be an earlier statement's.)
std::string SignalEndText(int signal) {
  const char* abbreviation = sigabbrev_np(signal);
  std::string text = std::to_string(kMsgAbnormallyTerminated) + " signal " +
                     (abbreviation != nullptr ? "SIG" + std::string(abbreviation) : std::to_string(signal));
  CallFrame* frame = CurrentFrame();
  if (frame != nullptr && frame->procedure != nullptr && frame->procedure->name != nullptr)
    text += std::string(" in ") + frame->procedure->name;
  return text + " (" + strsignal(signal) + ")";
}

int32_t GuardedRun(void** arguments, void** programWord, int allowLog) {
  volatile int32_t result = 0;
  RunScratch scratch;
  EngineContext context;
  RunSignalHandlers handlers;
  // The jump does not save the signal mask (a system call on every run):
  // a jump from the handler unblocks the one signal the handler's entry
  // blocked, which is all that returning from it would have restored.
  if (sigsetjmp(g_runJump, 0) == 0) {
    g_runAlive = 1;
    try {
      result = RunProcedureFromBlock(arguments, programWord, scratch);
    } catch (...) {
      // A fatal or internal error ended the call.
      result = kMsgAbnormallyTerminated;
    }
    g_runAlive = 0;
    if (allowLog != 0) std::fflush(stdout);
  } else {
    sigset_t handled;
    sigemptyset(&handled);
    sigaddset(&handled, g_runSignal);
    sigprocmask(SIG_UNBLOCK, &handled, nullptr);
    Adapter().runEndText = SignalEndText(g_runSignal);
    result = kMsgAbnormallyTerminated;
  }
  handlers.Restore();
  if (result == kMsgAbnormallyTerminated) {
    // The engine's state is not trusted after a signal or an ended call:
    // the program is dropped, and the next call reads it afresh.
    context.Restore();
    RVNPrintErrMsg(kMsgAbnormallyTerminated, nullptr);
    DropCurrentProgram();
  }
  return result;
}

}  // namespace

int InterpPcode(void** arguments, char** logName, int allowLog, int, int callCount, int,
                void** programWord) {
  EntryLock lock;
  EndOfCallHook endOfCall;
  Adapter().callCount = callCount;
  Adapter().runEndText.clear();
  StartRunTokens();
  RunLog log(static_cast<const char*>(arguments[1]), allowLog, logName);
  int32_t result = GuardedRun(arguments, programWord, allowLog);
  ReleaseRunTokens();
  return result;
}
