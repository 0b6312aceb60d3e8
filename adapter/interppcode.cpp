#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "adapter/adapterstate.h"
#include "adapter/korvinel.h"
#include "adapter/runpath.h"
#include "adapter/runtokens.h"
#include "adapter/stubblock.h"
#include "foundation/bierrmsg.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuengine.h"
#include "foundation/zuerrlog.h"
#include "foundation/zuexcept.h"
#include "interpreter/bithread.h"
#include "symbols/bisym_scope.h"

namespace {

// The signals that end a run; the run guard jumps back from each.
constexpr int kRunSignals[] = {SIGINT, SIGABRT, SIGSEGV, SIGTERM, SIGILL, SIGFPE};
constexpr size_t kRunSignalCount = sizeof kRunSignals / sizeof kRunSignals[0];

sigjmp_buf g_runJump;
volatile sig_atomic_t g_runAlive = 0;

void OnRunSignal(int) {
  g_runAlive = 0;
  siglongjmp(g_runJump, 1);
}

// The run's handlers of the signals, the previous ones back at the end.
class RunSignalHandlers {
public:
  RunSignalHandlers() {
    struct sigaction action = {};
    action.sa_handler = OnRunSignal;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < kRunSignalCount; ++i)
      installed_[i] = sigaction(kRunSignals[i], &action, &previous_[i]) == 0;
  }
  ~RunSignalHandlers() { Restore(); }
  RunSignalHandlers(const RunSignalHandlers&) = delete;
  RunSignalHandlers& operator=(const RunSignalHandlers&) = delete;

  void Restore() {
    for (size_t i = 0; i < kRunSignalCount; ++i) {
      if (installed_[i]) sigaction(kRunSignals[i], &previous_[i], nullptr);
      installed_[i] = false;
    }
  }

private:
  struct sigaction previous_[kRunSignalCount];
  bool installed_[kRunSignalCount] = {};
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

int32_t GuardedRun(void** arguments, void** programWord, int allowLog) {
  volatile int32_t result = 0;
  RunScratch scratch;
  EngineContext context;
  RunSignalHandlers handlers;
  g_runAlive = 1;
  if (sigsetjmp(g_runJump, 1) == 0) {
    try {
      result = RunProcedureFromBlock(arguments, programWord, scratch);
    } catch (...) {
      // A fatal or internal error ended the call.
      result = kMsgAbnormallyTerminated;
    }
    if (allowLog != 0) std::fflush(stdout);
  } else {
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
