// The evaluation loop on tight p-code loops, in instructions per second:
// plain dispatch (Nop, Jump), a procedure call and return, GoSub and
// Return, a call of a built-in routine that does nothing, a For loop of
// Long additions and a loop that appends to a String. A run is stopped by
// the break poller after a number of polls, one per 30000 instruction
// units.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "foundation/zualloc.h"
#include "foundation/zuengine.h"
#include "interpreter/bievbreak.h"
#include "interpreter/bievprim.h"
#include "interpreter/bievservices.h"
#include "interpreter/bievstart.h"
#include "interpreter/bievsupport.h"
#include "interpreter/bithread.h"
#include "symbols/biproc.h"
#include "symbols/bisym_objects.h"
#include "symbols/bitypes.h"
#include "symbols/opcodes.h"

namespace {

constexpr int kPollsPerRun = 10;

int g_pollsLeft = 0;
int64_t g_builtInCalls = 0;

bool StopAfterPolls() { return --g_pollsLeft == 0; }

int32_t* CountCall(ThreadState*, int32_t* pc, ValueCell**) {
  ++g_builtInCalls;
  return pc + 1;
}

// One module of procedures whose code is given as words; word 0 to 2, the
// header, is written here.
class BenchProgram {
public:
  BenchProgram() {
    StartEvaluator();
    SetEngineMode(EngineModeRun);
    SetExitOnEnd(0);
    SetBreakPoller(StopAfterPolls);
    GetEvalServices().callBuiltIn = CountCall;
    program_ = NewSymbol("bench", kSymbolProgram);
    module_ = NewSymbol("bench", kSymbolModule);
    module_->program = program_;
  }

  BiSymbol* Procedure(const char* name) {
    BiSymbol* procedure = NewSymbol(name, kSymbolProcedure);
    procedure->module = module_;
    procedure->typeCode = kTypeNone;
    SymbolObjectNumber(procedure);
    return procedure;
  }

  // A local variable of the type in the procedure's frame: its offset.
  static int32_t Local(BiSymbol* procedure, int32_t typeCode) {
    BiSymbol* variable = NewSymbol("local", kSymbolVariable);
    variable->typeCode = typeCode;
    variable->typeSymbol = BuiltinTypeSymbol(typeCode);
    variable->size = BuiltinTypeLayout(typeCode).size;
    variable->storageClass = kStorageFrame;
    variable->flags = kFlagDefined;
    AllocateFrameSlot(variable, procedure, false, false);
    return static_cast<int32_t>(variable->kindWords.variable.offset);
  }

  static void SetCode(BiSymbol* procedure, std::vector<int32_t> body) {
    std::vector<int32_t> words = {kOpProcedureEntry, 0, procedure->objectNumber};
    words.insert(words.end(), body.begin(), body.end());
    auto* block = static_cast<CodeBlock*>(ZuCalloc(1, sizeof(CodeBlock)));
    block->code = static_cast<int32_t*>(ZuMalloc(static_cast<uint32_t>(words.size() * 4)));
    std::copy(words.begin(), words.end(), block->code);
    block->wordCount = static_cast<int32_t>(words.size());
    block->stackDepth = 8;
    procedure->kindWords.procedure.code = block;
  }

private:
  BiSymbol* program_;
  BiSymbol* module_;
};

BenchProgram& Program() {
  static BenchProgram program;
  return program;
}

// Runs the procedure until the poller stops it: every instruction but the
// polling one has run, polls x 30000 - 1 units in all. A run that ends
// otherwise (an error) fails the benchmark.
void RunUntilStopped(BiSymbol* procedure, benchmark::State& bench) {
  ThreadState* state = nullptr;
  CreateThreadState(procedure, nullptr, nullptr, nullptr, &state);
  g_pollsLeft = kPollsPerRun;
  int32_t outcome = ContinueThreadState(state, kModeRun);
  FreeThreadState(state);
  if (outcome != kRunUserBreak) bench.SkipWithError("the loop ended before the poller stopped it");
}

constexpr int64_t kUnitsPerRun = int64_t{kPollsPerRun} * kUnitBudget - 1;

// One unit an instruction: a run is all its units.
int64_t UnitsOfARun() { return kUnitsPerRun; }

// Runs the procedure once an iteration and reports the instructions per
// second, counting each run's instructions as the counter says.
void RunAndReport(benchmark::State& state, BiSymbol* procedure,
                  int64_t (*instructionsOfARun)() = UnitsOfARun) {
  int64_t instructions = 0;
  for (auto _ : state) {
    RunUntilStopped(procedure, state);
    instructions += instructionsOfARun();
  }
  state.SetItemsProcessed(instructions);
  state.counters["instructions/s"] =
      benchmark::Counter(static_cast<double>(instructions), benchmark::Counter::kIsRate);
}

// Loop: Nop; Jump Loop.
void BM_NopJump(benchmark::State& state) {
  static BiSymbol* main = [] {
    BiSymbol* p = Program().Procedure("NopJump");
    BenchProgram::SetCode(p, {kOpNop, kOpJump, 3});
    return p;
  }();
  RunAndReport(state, main);
}
BENCHMARK(BM_NopJump);

// Loop: Call Sub; Jump Loop.  Sub: Return.
void BM_CallReturn(benchmark::State& state) {
  static BiSymbol* main = [] {
    BiSymbol* sub = Program().Procedure("Sub");
    BenchProgram::SetCode(sub, {kOpReturn});
    BiSymbol* p = Program().Procedure("Caller");
    BenchProgram::SetCode(p, {kOpCallProcedure, 0, sub->objectNumber, kOpJump, 3});
    return p;
  }();
  RunAndReport(state, main);
}
BENCHMARK(BM_CallReturn);

// Loop: GoSub Sub; Jump Loop.  Sub: Return.
void BM_GoSubReturn(benchmark::State& state) {
  static BiSymbol* main = [] {
    BiSymbol* p = Program().Procedure("GoSubber");
    BenchProgram::SetCode(p, {kOpGoSub, 8, 16, kOpJump, 3, kOpGoSubReturn});
    return p;
  }();
  RunAndReport(state, main);
}
BENCHMARK(BM_GoSubReturn);

// Loop: built-in call (a routine that does nothing); Jump Loop. A built-in
// call weighs 118 units, so instructions are counted, not units.
void BM_BuiltInCall(benchmark::State& state) {
  static BiSymbol* main = [] {
    BiSymbol* p = Program().Procedure("BuiltIn");
    BenchProgram::SetCode(p, {kOpCallBuiltIn, 1, kOpJump, 3});
    return p;
  }();
  RunAndReport(state, main, [] {
    int64_t instructions = 2 * g_builtInCalls;  // the call and the jump back
    g_builtInCalls = 0;
    return instructions;
  });
}
BENCHMARK(BM_BuiltInCall);

// For i& = 1 To 2147483647: a& = i& + 7: Next; the loop is 5 instructions.
void BM_LongAddLoop(benchmark::State& state) {
  static BiSymbol* main = [] {
    BiSymbol* p = Program().Procedure("LongAdds");
    int32_t i = BenchProgram::Local(p, kTypeLong);
    int32_t limit = BenchProgram::Local(p, kTypeLong);
    int32_t a = BenchProgram::Local(p, kTypeLong);
    constexpr int32_t kBody = 3 + 6;
    BenchProgram::SetCode(p, {kOpSetFrameLong, i, 1, kOpSetFrameLong, limit, 2147483647,
                              kOpLoadFrameLong, i, kOpConstantLong, 7, kOpAddLong,
                              kOpStoreFrameLong, a, kOpNextFrameLong, i, limit, kBody});
    return p;
  }();
  RunAndReport(state, main);
}
BENCHMARK(BM_LongAddLoop);

// Loop: s$ = "": For i& = 1 To 100: s$ = s$ & "ab": Next: Jump Loop; the
// append is 5 instructions, each concatenation a new String.
void BM_StringAppendLoop(benchmark::State& state) {
  static BiSymbol* main = [] {
    BiSymbol* p = Program().Procedure("Appends");
    int32_t s = BenchProgram::Local(p, kTypeString);
    int32_t i = BenchProgram::Local(p, kTypeLong);
    int32_t limit = BenchProgram::Local(p, kTypeLong);
    constexpr int32_t kLoop = 3;
    constexpr int32_t kBody = kLoop + 9;
    BenchProgram::SetCode(p, {kOpSetFrameString, s, 0, kOpSetFrameLong, i, 1,
                              kOpSetFrameLong, limit, 100,
                              kOpLoadFrameString, s, kOpConstantString, 2, 'a' | 'b' << 8,
                              kOpConcatString, kOpStoreFrameString, s,
                              kOpNextFrameLong, i, limit, kBody, kOpJump, kLoop});
    return p;
  }();
  RunAndReport(state, main);
}
BENCHMARK(BM_StringAppendLoop);

}  // namespace
