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
#include "dbclient/proclog.h"
#include "foundation/bierrmsg.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuengine.h"
#include "foundation/zuerrlog.h"
#include "foundation/zuexcept.h"
#include "interpreter/bievbreak.h"
#include "interpreter/bithread.h"
#include "symbols/bisym.h"
#include "symbols/bisym_scope.h"

namespace {

// The signals that end a run. A stop (SIGTERM, SIGINT) comes from outside
// at any moment; the others are faults of the code that runs, in a native
// routine the run called.
constexpr int kRunSignals[] = {SIGINT, SIGABRT, SIGSEGV, SIGTERM, SIGILL, SIGFPE, SIGBUS};
constexpr size_t kRunSignalCount = sizeof kRunSignals / sizeof kRunSignals[0];

bool IsStopSignal(int signal) { return signal == SIGTERM || signal == SIGINT; }

sigjmp_buf g_runJump;
// Set while a run is guarded: only then does a signal end it.
volatile sig_atomic_t g_runAlive = 0;
// The signal that cut the run short.
volatile sig_atomic_t g_runSignal = 0;
// In a procedure worker, the stop signal that came during the run: the
// evaluation loop's poll ends the run there.
volatile sig_atomic_t g_runStop = 0;
// How each signal was handled before the guard's handler came.
struct sigaction g_before[kRunSignalCount];
// The guard's handlers are in place.
bool g_installed = false;

// What ended a run that a signal cut short, before and after the
// procedure it struck in: "1561 signal SIGSEGV", " (Segmentation fault)".
struct FaultText {
  char head[48];
  char tail[80];
};

FaultText FaultTextOf(int signal) {
  FaultText text;
  std::snprintf(text.head, sizeof text.head, "%d signal %s", kMsgAbnormallyTerminated, SignalName(signal).c_str());
  std::snprintf(text.tail, sizeof text.tail, " (%s)", strsignal(signal));
  return text;
}

// Puts together, by append, what ended the run, for the caller and the
// log: the fault text with the procedure it struck in between. (The line
// is not told: a native routine is called without the statement's place
// being kept, so the frame's last place may be an earlier statement's.)
// Only what a signal handler may call, when append is.
template <typename Append>
void PutSignalEndText(const FaultText& text, Append append) {
  append(text.head);
  CallFrame* frame = CurrentFrame();
  if (frame != nullptr && frame->procedure != nullptr && frame->procedure->name != nullptr) {
    append(" in ");
    append(frame->procedure->name);
  }
  append(text.tail);
}

// What ended a run that a signal cut short: "1561 signal SIGSEGV in Spin
// (Segmentation fault)".
std::string SignalEndText(int signal) {
  std::string text;
  PutSignalEndText(FaultTextOf(signal), [&text](const char* part) { text += part; });
  return text;
}

// In a procedure worker: how it answers a call a fault ended, and the
// texts of the faults, made before any run, for the signal handler, which
// may only put them together.
FaultAnswer g_faultAnswer = nullptr;
FaultText g_faultTexts[kRunSignalCount];
char g_faultText[sizeof(FaultText) + 80];

// Appends the text at *end, within the room of g_faultText.
void AppendFaultText(char** end, const char* text) {
  char* const last = g_faultText + sizeof g_faultText - 1;
  while (*text != '\0' && *end < last) *(*end)++ = *text++;
  **end = '\0';
}

// Answers the call a fault in native code ended, and ends the worker. Only
// what a signal handler may call.
[[noreturn]] void AnswerFault(size_t which) {
  char* end = g_faultText;
  PutSignalEndText(g_faultTexts[which], [&end](const char* part) { AppendFaultText(&end, part); });
  g_faultAnswer(g_faultText);
  _exit(1);
}

void OnRunSignal(int signal) {
  size_t which = 0;
  while (which + 1 < kRunSignalCount && kRunSignals[which] != signal) ++which;
  if (g_runAlive != 0) {
    if (g_faultAnswer != nullptr) {
      // A worker ends a run by nothing but what a signal handler may do: a
      // jump would leave whatever the run was doing (an allocation, a
      // lock) half done, and the worker runs on.
      if (!IsStopSignal(signal)) AnswerFault(which);
      g_runStop = signal;
      return;
    }
    g_runAlive = 0;
    g_runSignal = signal;
    siglongjmp(g_runJump, 1);
  }
  // Between runs the signal is handled as before the guard came.
  sigaction(signal, &g_before[which], nullptr);
  raise(signal);
}

// The evaluation loop's poll in a worker: a stop that came during the run
// ends it here, at a safe point, as a fatal error would; otherwise the
// host's poll answers.
BreakPoller g_hostPoller = nullptr;

bool PollRunStop() {
  if (g_runStop != 0) {
    Adapter().runEndText = SignalEndText(g_runStop);
    throw ZuEndOfCall{kMsgAbnormallyTerminated};
  }
  return g_hostPoller();
}

// Makes the worker's fault texts and puts its poll in place.
void PrepareWorkerRuns() {
  g_faultAnswer = WorkerFaultAnswer();
  if (g_faultAnswer == nullptr) return;
  for (size_t i = 0; i < kRunSignalCount; ++i) g_faultTexts[i] = FaultTextOf(kRunSignals[i]);
  g_hostPoller = SetBreakPoller(PollRunStop);
}

// The run guard's handlers of the signals. In a procedure worker, whose
// program runs nothing but calls and sets none of these handlers itself,
// the first run installs them and they stay for the process's life; a
// signal between runs is handled as the worker handled it before (the
// earlier handler is put back and the signal raised again). There a stop
// ends the run at the evaluation loop's next poll, and a fault answers
// the call and ends the worker. In any other host each run installs them
// and puts the host's back when it ends, so that the host's handlers, as
// they stand when it calls, are its own outside a run; there a signal
// jumps back out of the run.
class RunSignalHandlers {
public:
  RunSignalHandlers() : kept_(InProcedureWorker()) {
    // A run within a run leaves the handlers to the outer one.
    if (g_installed) return;
    if (kept_) PrepareWorkerRuns();
    struct sigaction action = {};
    action.sa_handler = OnRunSignal;
    sigemptyset(&action.sa_mask);
    // Between runs the handler hands the signal on and returns: a system
    // call it broke into goes on. So does one a stop broke into in a
    // worker's run.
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

int32_t GuardedRun(void** arguments, void** programWord, int allowLog) {
  volatile int32_t result = 0;
  RunScratch scratch;
  EngineContext context;
  RunSignalHandlers handlers;
  // The jump does not save the signal mask (a system call on every run):
  // a jump from the handler unblocks the one signal the handler's entry
  // blocked, which is all that returning from it would have restored.
  g_runStop = 0;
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
  // A stop that came during the run ends the worker once it answered.
  if (g_runStop != 0) StopWorkerAfterCall(g_runStop);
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
