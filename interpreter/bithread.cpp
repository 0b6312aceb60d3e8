/*
 * Builds the states in which p-code runs and switches the process-wide running context between
 * them. A call state gets its own value stack, filled with the arguments, and a tiny start
 * sequence that calls the procedure. An expression state starts directly in its code, on its
 * parent's stack and a borrowed frame, or on a stack and frame of its own. While being built,
 * either kind becomes current for a time, and a RunContextGuard then puts the former context back.
 */
#include "interpreter/bithread.h"

#include <cstring>

#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "interpreter/bievprim.h"
#include "interpreter/bistackreserve.h"
#include "symbols/biclass.h"
#include "symbols/biobjectref.h"
#include "symbols/biresolveclass.h"
#include "symbols/bisym_objects.h"
#include "symbols/bisym_scope.h"
#include "values/bivariant.h"

namespace {

// The parameter chain and declared count of a procedure with parameters
// (kinds 6 and 10 keep them in the same words).
BiSymbol* FirstParameter(const BiSymbol* procedure) {
  return procedure->kindWords.procedure.parameters;
}

int32_t CountParameters(const BiSymbol* procedure) {
  int32_t count = 0;
  for (BiSymbol* p = FirstParameter(procedure); p; p = p->sibling) ++count;
  return count;
}

bool PassedByReference(const BiSymbol* parameter) {
  return (parameter->flags & kFlagByRef) || (parameter->typeCode & kTypeByRef);
}

// An Object parameter's class declared by name only is bound now; the
// generic Object (through the alias its parameter is given) names no class
// and takes any object.
bool BindParameterClass(const BiSymbol* parameter) {
  BiSymbol* type = parameter->typeSymbol;
  if (parameter->typeCode != kTypeObject || !type || !(type->flags & kFlagDeclaredOnly) ||
      IsObjectType(ClassOfValue(parameter)))
    return true;
  BindDeclaredClass(type);
  // The flag, not a return value, tells the outcome: if it is still set, the class stayed unbound
  // and CreateThreadState answers with a type mismatch.
  return !(type->flags & kFlagDeclaredOnly);
}

// Keeps the copy in WriteArgumentCell inside one 16-byte cell: a by-value size of 16 passes, 17
// does not. By-reference parameters need room for an address, whatever the size of the variable.
bool FitsCell(const BiSymbol* parameter) {
  return PassedByReference(parameter) ||
         (parameter->size >= 0 && static_cast<size_t>(parameter->size) <= sizeof(ValueCell));
}

// One argument cell: the variable itself for a by-reference parameter, else
// a copy of its value that the callee may own (a Variant copied deeply, an
// Object with one more use).
void WriteArgumentCell(ValueCell* cell, const BiSymbol* parameter, void* argument) {
  if (PassedByReference(parameter)) {
    // The callee works on the caller's variable through this address, so the variable must outlive
    // the run.
    cell->address = argument;
  } else if (parameter->typeCode == kTypeVariant) {
    InitCopyVariant(&cell->variant, static_cast<const VARIANT*>(argument));
  } else {
    std::memcpy(cell, argument, parameter->size);
    // The copied pointer is a second holder of the record; without its own use, releasing the cell
    // would take away the caller's.
    if (parameter->typeCode == kTypeObject && cell->object) ObjectRefAddUse(cell->object);
  }
}

ThreadState* NewState(ZiThread* thread, void* resultLocation) {
  auto* state = static_cast<ThreadState*>(ZuCalloc(1, sizeof(ThreadState)));
  if (!state) return nullptr;
  // Links to the state running now but does not make the new one current; the creators do that
  // under a guard.
  state->previous = g_running.state;
  state->thread = thread;
  state->resultLocation = resultLocation;
  return state;
}

}  // namespace

RunContextGuard::RunContextGuard()
    : state_(g_running.state),
      frame_(g_running.frame),
      scope_(SymbolScopeState().currentScope),
      context_(SymbolScopeState().declarationContext) {}

// Runs on every way out of the guarded block, so early returns need no restoring code of their
// own.
RunContextGuard::~RunContextGuard() {
  g_running = {state_, frame_};
  SymbolScopeState().currentScope = scope_;
  SymbolScopeState().declarationContext = context_;
}

CodeBlock* ProcedureCode(const BiSymbol* procedure) {
  if (!procedure) return nullptr;
  // The kind is tested first because it decides which part of kindWords holds the code.
  if (procedure->kind == kSymbolProcedure) return procedure->kindWords.procedure.code;
  if (procedure->kind == kSymbolCodeBlock) return procedure->kindWords.codeBlock.code;
  return nullptr;
}

void MakeModuleCurrent(BiSymbol* module) {
  ScopeState& scope = SymbolScopeState();
  if (scope.currentScope == module && scope.declarationContext == module) return;
  scope.currentScope = module;
  scope.declarationContext = module;
}

int32_t GrowValueStack(ThreadState* state, uint32_t n) {
  uint32_t used = StackDepth(state, state->stackTop);
  // The sum is taken in 64 bits so that a huge n cannot wrap. With 10 cells in use, n =
  // kValueStackLimit - 10 is refused, while one fewer fits and fills the block's kValueStackCells
  // exactly.
  if (static_cast<uint64_t>(used) + n >= kValueStackLimit) {
    RaiseError(kStackSpace);
    return -1;
  }
  // A stack has its full size from the start, so passing the limit test is enough, also for one
  // shared with a parent.
  if (state->stackBase) return 0;
  ValueCell* base = stackreserve::TakeValueStack();
  if (!base) {
    RaiseError(kInsufficientMemory);
    return -1;
  }
  state->stackBase = base;
  state->stackTop = base;
  state->stackCapacity = kValueStackCells;
  return 1;
}

int32_t CreateThreadState(BiSymbol* procedure, void** arguments, void* resultLocation,
                          ZiThread* thread, ThreadState** out) {
  *out = nullptr;
  ThreadState* state = NewState(thread, resultLocation);
  if (!state) return kInsufficientMemory;
  // Must come before the new state and module are made current, since it saves what it finds here.
  RunContextGuard context;
  SetCurrentThreadState(state);
  MakeModuleCurrent(procedure->module);

  int32_t count = CountParameters(procedure);
  bool userTypeResult = procedure->typeCode == kTypeUserType;
  // A caller without arguments (a host running an entry) cannot fill
  // parameters.
  if (count != procedure->kindWords.procedure.parameterCount ||
      (count > 0 && arguments == nullptr)) {
    // The state owns nothing yet, so freeing its block is enough; once the stack exists,
    // FreeThreadState has to do it.
    ZuFree(state);
    return kTypeMismatch;
  }
  // A user-Type result has one more cell reserved, but stackTop later moves by the arguments
  // alone.
  if (GrowValueStack(state, count + (userTypeResult ? 1 : 0)) < 0) {
    ZuFree(state);
    return kStackSpace;
  }
  for (BiSymbol* p = FirstParameter(procedure); p; p = p->sibling) {
    // All parameters are checked before the first cell is written, so a refusal leaves no copied
    // Variant or added object use behind.
    if (!BindParameterClass(p) || !FitsCell(p)) {
      FreeThreadState(state);
      return kTypeMismatch;
    }
  }
  // The last parameter goes to the bottom cell, so that the first is on top.
  int32_t index = 0;
  // With three parameters, argument 0 goes to cell 2, argument 1 to cell 1 and argument 2 to cell
  // 0.
  for (BiSymbol* p = FirstParameter(procedure); p; p = p->sibling, ++index)
    WriteArgumentCell(state->stackTop + (count - 1 - index), p, arguments[index]);
  state->stackTop += count;
  state->startSequence[0] = 8;
  state->startSequence[1] = count;
  state->startSequence[2] = SymbolObjectNumber(procedure);
  // The run starts on words inside the state itself, so the state must not move while pc points
  // there.
  state->pc = state->startSequence;
  state->module = procedure->module;
  *out = state;
  return 0;
}

int32_t CreateExpressionThreadState(BiSymbol* procedure, void* resultLocation, ZiThread* thread,
                                    CallFrame* borrowedFrame, ThreadState* parent,
                                    ThreadState** out) {
  *out = nullptr;
  CodeBlock* code = ProcedureCode(procedure);
  ThreadState* state = NewState(thread, resultLocation);
  if (!state) return kInsufficientMemory;
  // Done before any frame is borrowed or made, so a failure has only the state to free.
  if (code && !PrepareDispatch(code)) {
    ZuFree(state);
    return kInsufficientMemory;
  }
  const uintptr_t dispatchBias = code ? KnownDispatchBias(code) : 0;
  state->pc = code ? code->code : nullptr;
  state->module = procedure->module;
  if (parent) {
    CallFrame* frame = borrowedFrame ? borrowedFrame : parent->frame;
    state->parent = parent;
    state->stackBase = parent->stackBase;
    // Starting at the parent's top keeps its cells intact. They count towards the limit: with 100
    // in use and a depth of 20, the check is made for 120.
    state->stackTop = parent->stackTop;
    state->stackCapacity = parent->stackCapacity;
    state->frame = frame;
    state->locals = frame ? frame->locals : nullptr;
    if (frame) {
      // The frame's own code position is saved before the lines below point it at the expression's
      // code; the parent needs it back to go on.
      state->borrowedFrame = frame;
      state->borrowedStatementPc = frame->statementPc;
      state->borrowedCurrentPc = frame->currentPc;
      state->borrowedCodeBase = frame->codeBase;
      state->borrowedCodeWords = frame->codeWords;
      state->borrowedDispatchBias = frame->dispatchBias;
      frame->boundary = true;
      frame->codeBase = state->pc;
      frame->codeWords = code ? code->wordCount : 0;
      frame->dispatchBias = dispatchBias;
    }
  } else {
    // Zeroed memory gives the frame a NULL caller, making it the bottom one, and a NULL chunk,
    // marking it as a heap frame.
    auto* frame = static_cast<CallFrame*>(ZuCalloc(1, sizeof(CallFrame)));
    if (!frame) {
      ZuFree(state);
      return kInsufficientMemory;
    }
    frame->procedure = procedure;
    frame->resultType = procedure->typeCode;
    frame->codeBase = state->pc;
    frame->codeWords = code ? code->wordCount : 0;
    frame->dispatchBias = dispatchBias;
    frame->statementPc = state->pc;
    frame->currentPc = state->pc;
    state->frame = frame;
    // Counts the frame made here; a borrowed one belongs to the parent and is left out.
    state->frameCount = 1;
  }
  // While the stack is reserved the new state is current, so that a
  // failure is reported here and not thrown into the parent's run.
  bool reserved;
  {
    RunContextGuard context;
    SetCurrentThreadState(state);
    // With a parent this only checks the room and gives 0; without one it makes the stack and
    // gives 1.
    reserved = code && GrowValueStack(state, static_cast<uint32_t>(code->stackDepth)) >= 0;
  }
  if (!reserved) {
    // The state may by now have a borrowed frame or one of its own, so freeing its block alone
    // would not do.
    FreeExpressionState(state);
    return kStackSpace;
  }
  *out = state;
  return 0;
}
