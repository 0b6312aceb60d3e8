/*
 * Gives the rest of the engine its entries for running procedures and code blocks, switching to
 * run mode around each call into the interpreter. A procedure can be run to its end in one call
 * with RunProcedure, or prepared, continued and freed step by step through a ThreadState. Both
 * ways first check that the symbol has code to run. Signature and message text queries serve
 * callers outside the interpreter.
 */
#include "engine/zwbi_run.h"

#include <cstring>

#include "foundation/bierrmsg.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuengine.h"
#include "foundation/zustrutil.h"
#include "interpreter/bithread.h"
#include "runtime/bierror_builtins.h"

namespace {

constexpr int32_t kByRefTypeBit = 0x80;

bool IsProcedureKind(const BiSymbol* symbol) {
  return symbol->kind == kSymbolProcedure || symbol->kind == kSymbolNative;
}

bool HasRunnableCode(const BiSymbol* symbol) {
  return symbol != nullptr && (IsProcedureKind(symbol) || symbol->kind == kSymbolCodeBlock) &&
         ProcedureCode(symbol) != nullptr;
}

}  // namespace

// The by-reference bit of a word comes from that parameter's own flags.
int32_t GetEntrySignature(const BiSymbol* procedure, int32_t* count, int32_t** words,
                          int32_t* typeCode, int32_t* size) {
  if (procedure == nullptr) return -1;
  if (procedure->kind == kSymbolCodeBlock) {
    *count = 0;
  } else if (IsProcedureKind(procedure)) {
    int32_t parameters = static_cast<int32_t>(procedure->kindWords.procedure.parameterCount);
    *count = parameters;
    // Without parameters the words pointer is not written, so the caller must set it beforehand.
    // Otherwise the array is a ZuMalloc block that passes to the caller.
    if (parameters > 0) {
      auto* types = static_cast<int32_t*>(ZuMalloc(sizeof(int32_t) * parameters));
      if (types == nullptr) return -1;
      int32_t i = 0;
      // Each word is the type code with 0x80 added for by reference, so type code 3 gives 0x83.
      for (const BiSymbol* p = procedure->kindWords.procedure.parameters;
           p != nullptr && i < parameters; p = p->sibling, ++i)
        types[i] = p->typeCode | ((p->flags & kFlagByRef) != 0 ? kByRefTypeBit : 0);
      // A parameter list shorter than the stored count must not leave words uninitialised.
      for (; i < parameters; ++i) types[i] = kTypeNone;
      *words = types;
    }
  } else {
    return -1;
  }
  *typeCode = procedure->typeCode;
  *size = procedure->size;
  return 0;
}

int32_t PrepareProcedureCall(BiSymbol* procedure, void** arguments, void* result,
                             ThreadState** state, ZiThread* thread) {
  if (!HasRunnableCode(procedure)) return kNoEntryPoint;
  ZuEngineModeGuard mode(EngineModeRun);
  if (procedure->kind == kSymbolCodeBlock) {
    // On entry the slot holds the caller's state or null; the call below puts the new state in the
    // same slot.
    ThreadState* caller = *state;
    return CreateExpressionThreadState(procedure, result, thread, nullptr, caller, state);
  }
  return CreateThreadState(procedure, arguments, result, thread, state);
}

int32_t ContinueInRunMode(ThreadState* state, int32_t mode) {
  ZuEngineModeGuard run(EngineModeRun);
  return ContinueThreadState(state, mode);
}

int32_t FreeThreadStateInRunMode(ThreadState* state) {
  ZuEngineModeGuard run(EngineModeRun);
  return FreeThreadState(state);
}

void StopThreadState(ThreadState* state) {
  // This only raises a request and frees nothing; the state must still exist.
  if (state != nullptr) state->stepRequested = true;
}

int32_t SymbolTypeCode(const BiSymbol* symbol) { return symbol->typeCode; }

int32_t RunProcedure(BiSymbol* procedure, void** arguments, void* result, int32_t* runResult,
                     ZiThread* thread, CallFrame* borrowedFrame, ThreadState* parent,
                     bool resultWanted) {
  // Here runResult is not written, so a caller that reads it must preset it, as the registry event
  // runner does with 0.
  if (!HasRunnableCode(procedure)) return 2;
  int32_t outcome;
  {
    ZuEngineModeGuard mode(EngineModeRun);
    outcome = ExecuteProcedure(procedure, arguments, result, thread, borrowedFrame, parent,
                               resultWanted);
  }
  if (runResult != nullptr) *runResult = outcome;
  // The return value tells only that the run failed; the number itself goes to runResult. An
  // outcome of 13 returns 3 and stores 13.
  return outcome == 0 ? 0 : 3;
}

char* ErrorNumberText(int32_t number) {
  // StripMessageArgs edits the text in place, so it works on a copy, which the caller then owns.
  char* text = ZuStrDup(MessageText(number));
  if (text != nullptr) StripMessageArgs(text);
  return text;
}
