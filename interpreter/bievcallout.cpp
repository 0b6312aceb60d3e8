#include <cstring>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "interpreter/bievcall.h"
#include "interpreter/bievprim_internal.h"
#include "interpreter/bievservices.h"
#include "symbols/bisym_objects.h"

// Calls out of the loop: built-in routines (6), the general call (7) and
// calls by object number (8), an expression procedure among them running
// as a nested state on this state's stack and frame.

namespace {

// A call costs its extra units; when the budget cannot pay them the next
// instruction polls.
void ChargeUnits(EvalRegisters& r, int32_t extra) {
  r.budget = r.budget > extra ? r.budget - extra : 1;
}

// Whether the native stack is too short for a call that goes out; once
// it was, the smaller margin holds for the rest of the run.
bool NativeStackShort(EvalRegisters& r) {
  if (!CheckNativeStack(r.nativeStackShort)) return false;
  r.nativeStackShort = true;
  return true;
}

[[noreturn]] void RaiseMissingService(const char* name) {
  RaiseErrorWithText(kNotAvailable, const_cast<char*>(name),
                     static_cast<uint32_t>(std::strlen(name)));
  InternalError(-1, __LINE__, __FILE__);
}

// What a nested run started from here finds of this one.
void ShareStack(EvalRegisters& r) { r.state->stackTop = r.top; }

}  // namespace

bool RunCallBuiltIn(EvalRegisters& r) {
  ChargeUnits(r, kBuiltInExtraUnits);
  if (NativeStackShort(r)) RaiseError(kStackSpace);
  auto call = GetEvalServices().callBuiltIn;
  if (!call) RaiseMissingService("built-in table");
  ShareStack(r);
  r.pc = call(r.state, r.pc, &r.top);
  return !r.state->stepRequested || EndOnRequest(r);
}

bool RunGeneralCall(EvalRegisters& r) {
  ChargeUnits(r, kGeneralCallExtraUnits);
  GeneralCallEntry entry{};
  entry.nativeStackShort = NativeStackShort(r);
  auto call = GetEvalServices().generalCall;
  if (!call) RaiseMissingService("object broker");
  ShareStack(r);
  r.pc = call(r.state, r.pc, &r.top, &entry);
  if (entry.procedure) {
    CurrentFrame()->pendingTemporaries = entry.temporaries;
    r.pc = EnterProcedure(r.state, r.pc, &r.top, &r.locals, entry.procedure, entry.resultType,
                          r.mode);
    return true;
  }
  return !r.state->stepRequested || EndOnRequest(r);
}

void RunCallProcedure(EvalRegisters& r) {
  BiSymbol* procedure = ObjectSymbol(r.pc[1]);
  if (!procedure || procedure->kind != kSymbolCodeBlock) {
    r.pc = EnterProcedure(r.state, r.pc, &r.top, &r.locals, nullptr, 0, r.mode);
    return;
  }
  int32_t argumentCount = r.pc[0];
  r.pc += 2;
  if (argumentCount != 0) RaiseError(kInvalidArgument);
  // The expression's value goes to a new top cell; the nested state's
  // stack starts above it.
  ValueCell* result = r.top;
  *result = {};
  r.top = result + 1;
  ShareStack(r);
  CallFrame* frame = CurrentFrame();
  SaveFramePc(frame, r.pc);
  ExecuteProcedure(procedure, nullptr, result, nullptr, frame, r.state, false);
  r.top = result + 1;
}
