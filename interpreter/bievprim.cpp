#include "interpreter/bievprim.h"

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "foundation/zuexcept.h"
#include "interpreter/bievbreak.h"
#include "interpreter/bievcall.h"
#include "interpreter/bievhot_internal.h"
#include "interpreter/bievprim_internal.h"
#include "interpreter/bievservices.h"
#include "interpreter/bievsupport.h"
#include "symbols/opcodes.h"
#include "values/bivariant.h"

namespace {

bool IsBreakpointOpcode(int32_t opcode) {
  return opcode >= kOpBreakpoint && opcode <= kOpStepBreak;
}

// A run that starts on a permanent breakpoint executes the opcode under it.
int32_t OpcodeUnderBreakpoint(const CallFrame* frame, const int32_t* word) {
  auto saved = GetEvalServices().breakOpcode;
  if (!saved) InternalError(-1, __LINE__, __FILE__);
  return saved(frame->procedure, static_cast<int32_t>(word - frame->codeBase));
}

// The entry checks of the stepping modes; false when a stepping continue
// after Stop is to return at once.
bool BeginMode(EvalRegisters& r, CallFrame* frame) {
  ThreadState* state = r.state;
  BiSymbol* procedure = frame ? frame->procedure : nullptr;
  if (r.mode == kModeStepOut) {
    PlantReturnBreak(procedure);
  } else if (r.mode >= kModeStepInto) {
    if (state->abortRequested) {
      state->abortRequested = false;
      return false;
    }
    state->stepOverFrame = r.mode == kModeStepOver ? frame : nullptr;
    PlantStepBreaks(procedure, false);
  }
  return true;
}

void Jump(EvalRegisters& r, const CallFrame* frame, int32_t label) { r.pc = frame->codeBase + label; }

// The loop proper: leaves (returns) when an instruction ends or suspends
// the run; errors leave by ZuRunTimeErrorThrow.
void RunInstructions(EvalRegisters& r) {
  for (;;) {
    if (--r.budget <= 0) {
      r.budget = kUnitBudget;
      if (PollUserBreak()) {
        r.result = kRunUserBreak;
        if (!IsBreakpointOpcode(r.opcode)) {
          SuspendRun(r, kRunUserBreak);
          return;
        }
      }
    }
    CallFrame* frame = CurrentFrame();
    switch (r.opcode) {
      case kOpLineLabel:
        if (!frame->inHandler) frame->lineLabel = r.pc[0];
        r.pc += 1;
        break;
      case kOpProcedureEntry:
        r.pc += 2;
        break;
      case kOpReturn: {
        int32_t* next = ReturnFromProcedure(r.state, &r.locals, &r.top, r.mode);
        if (!next) {
          r.result = kRunFinished;
          return;
        }
        r.pc = next;
        break;
      }
      case kOpEndExpression:
        RunEndExpression(r);
        return;
      case kOpNop:
        break;
      case kOpCallBuiltIn:
        if (!RunCallBuiltIn(r)) return;
        break;
      case kOpGeneralCall:
        if (!RunGeneralCall(r)) return;
        break;
      case kOpCallProcedure:
        RunCallProcedure(r);
        break;
      case kOpReDim:
        RunReDim(r);
        break;
      case kOpErase:
        RunErase(r);
        break;
      case kOpGoSub: {
        int32_t label = r.pc[0];
        int32_t* marker = r.pc + 1;
        r.pc += 2;
        PushGoSub(r, frame, marker);
        Jump(r, frame, label);
        break;
      }
      case kOpGoSubReturn:
        RunGoSubReturn(r);
        break;
      case kOpOnGoSub:
        RunOnGoSub(r);
        break;
      case kOpOnGoTo:
        RunOnGoTo(r);
        break;
      case kOpOnError: {
        int32_t target = *r.pc++;
        frame->err = 0;
        frame->lineLabel = 0;
        frame->onErrorMode = target == -2 ? -2 : (target == -1 ? 0 : 1);
        frame->handlerIndex = target < 0 ? 0 : target;
        break;
      }
      case kOpError: {
        int32_t number = (--r.top)->integer;
        RaiseError(number < 1 ? kInvalidArgument : number);
        break;
      }
      case kOpEnd:
        RunEnd(r);
        return;
      case kOpStop:
        RunStop(r);
        return;
      case kOpSetResumePoint: {
        int32_t label = *r.pc++;
        frame->resumeTarget = label ? frame->codeBase + label : nullptr;
        break;
      }
      case kOpForTest:
        RunForTest(r);
        break;
      case kOpMakeTemporary:
        MakeTemporary(r.top - 1, *r.pc++);
        break;
      case kOpStatementEnd:
        FreeTemporaries(frame->temporaries);
        frame->temporaries = nullptr;
        break;
      case kOpWriteBack:
        WriteBackArguments(*r.pc++);
        break;
      case kOpCheckNull:
        if (r.top[-1].variant.vt == VT_NULL) RaiseError(kInvalidUseOfNull);
        break;
      case kOpConvertReference:
        r.pc = MakeWriteBack(r.pc, r.top - 1, nullptr);
        break;
      case kOpConvertElementReference:
        r.pc = MakeWriteBack(r.pc, r.top - 1, &r.state->lastElement);
        break;
      case kOpWrapObject: {
        ObjectRef* object = r.top[-1].object;
        VARIANT& wrapped = r.top[-1].variant;
        VariantInit(&wrapped);
        wrapped.vt = VT_OBJECTREF;
        wrapped.byref = object;
        break;
      }
      case kOpUnwrapObject: {
        VARIANT& wrapped = r.top[-1].variant;
        if (wrapped.vt != VT_OBJECTREF) {
          ClearVariant(&wrapped);
          RaiseError(kObjectReferenceNotValid);
        }
        r.top[-1].object = static_cast<ObjectRef*>(wrapped.byref);
        break;
      }
      case kOpExitJump:
        if (frame->inHandler) {
          frame->err = 0;
          frame->erl = 0;
        }
        frame->inHandler = false;
        Jump(r, frame, r.pc[0]);
        break;
      case kOpJump:
        Jump(r, frame, r.pc[0]);
        break;
      case kOpJumpIfTrueVariant: {
        int32_t label = *r.pc++;
        if (VariantIsTrue(&(--r.top)->variant)) Jump(r, frame, label);
        break;
      }
      case kOpJumpIfTrueInteger: {
        int32_t label = *r.pc++;
        if ((--r.top)->integer != 0) Jump(r, frame, label);
        break;
      }
      case kOpJumpIfTrueLong: {
        int32_t label = *r.pc++;
        if ((--r.top)->longValue != 0) Jump(r, frame, label);
        break;
      }
      case kOpJumpIfFalseVariant: {
        int32_t label = *r.pc++;
        if (!VariantIsTrue(&(--r.top)->variant)) Jump(r, frame, label);
        break;
      }
      case kOpJumpIfFalseInteger: {
        int32_t label = *r.pc++;
        if ((--r.top)->integer == 0) Jump(r, frame, label);
        break;
      }
      case kOpJumpIfFalseLong: {
        int32_t label = *r.pc++;
        if ((--r.top)->longValue == 0) Jump(r, frame, label);
        break;
      }
      // The moves, constants, arithmetic, comparisons and Next that
      // programs spend their time in, inline (see bievhot_internal.h).
#define TQ5_MOVES(T)                                                                       \
  case kOpLoadFrame##T: hot::Push<kType##T>(r, hot::FrameAddress(r)); break;              \
  case kOpLoadRef##T: hot::Push<kType##T>(r, hot::RefAddress(r)); break;                  \
  case kOpLoadModule##T: hot::Push<kType##T>(r, hot::ModuleAddress(r)); break;            \
  case kOpStoreFrame##T: hot::Pop<kType##T>(r, hot::FrameAddress(r)); break;              \
  case kOpStoreRef##T: hot::Pop<kType##T>(r, hot::RefAddress(r)); break;                  \
  case kOpStoreModule##T: hot::Pop<kType##T>(r, hot::ModuleAddress(r)); break;            \
  case kOpConstant##T: hot::PushConstant<kType##T>(r); break;
      TQ5_MOVES(Integer)
      TQ5_MOVES(Long)
      TQ5_MOVES(Single)
      TQ5_MOVES(Double)
#undef TQ5_MOVES
#define TQ5_COMPARISONS(T, C)                                                                    \
  case kOpLess##T: hot::Compare<C, hot::Relation::Less>(r); break;                        \
  case kOpLessEqual##T: hot::Compare<C, hot::Relation::LessEqual>(r); break;              \
  case kOpGreater##T: hot::Compare<C, hot::Relation::Greater>(r); break;                  \
  case kOpGreaterEqual##T: hot::Compare<C, hot::Relation::GreaterEqual>(r); break;        \
  case kOpEqual##T: hot::Compare<C, hot::Relation::Equal>(r); break;                      \
  case kOpNotEqual##T: hot::Compare<C, hot::Relation::NotEqual>(r); break;
      TQ5_COMPARISONS(Integer, int16_t)
      TQ5_COMPARISONS(Long, int32_t)
      TQ5_COMPARISONS(Double, double)
#undef TQ5_COMPARISONS
#define TQ5_WHOLE(T, C)                                                                   \
  case kOpAdd##T: hot::Whole<C, hot::Arith::Add>(r); break;                               \
  case kOpSubtract##T: hot::Whole<C, hot::Arith::Subtract>(r); break;                     \
  case kOpMultiply##T: hot::Whole<C, hot::Arith::Multiply>(r); break;                     \
  case kOpMod##T: hot::WholeMod<C>(r); break;                                             \
  case kOpNextFrame##T: hot::NextFrame<C, false>(r, frame->codeBase); break;              \
  case kOpNextStepFrame##T: hot::NextFrame<C, true>(r, frame->codeBase); break;
      TQ5_WHOLE(Integer, int16_t)
      TQ5_WHOLE(Long, int32_t)
#undef TQ5_WHOLE
      default:
        if (!RunOtherInstruction(r)) return;
        break;
    }
    r.opcode = *r.pc++;
  }
}

int32_t LeaveRun(EvalRegisters& r) {
  r.state->running = false;
  SaveRegisters(r);
  if (CallFrame* frame = CurrentFrame()) {
    SaveFramePc(frame, r.pc);
    RemoveStepBreaksIfStepping(frame->procedure);
  }
  return r.result;
}

bool TakeError(EvalRegisters& r, int32_t error) {
  auto take = GetEvalServices().takeError;
  return take && take(r, error);
}

}  // namespace

void SaveFramePc(CallFrame* frame, int32_t* pc) {
  frame->currentPc = pc;
  if (!frame->inHandler) frame->statementPc = pc;
}

void SaveRegisters(EvalRegisters& r) {
  ThreadState* state = r.state;
  state->pc = r.pc;
  if (state->stackBase) state->stackTop = r.top;
  state->locals = r.locals;
}

bool SuspendRun(EvalRegisters& r, int32_t result) {
  r.pc -= 1;
  r.result = result;
  SaveRegisters(r);
  return false;
}

int32_t EvaluatePcode(ThreadState* state, int32_t mode) {
  if (mode < kModeRun || mode > kModeStepOver) InternalError(-1, __LINE__, __FILE__);
  EvalRegisters r{state, state->pc, state->stackTop, state->locals, 0, kUnitBudget,
                  kRunFinished, mode, false};
  CallFrame* frame = CurrentFrame();
  if (frame) SaveFramePc(frame, r.pc);
  r.opcode = *r.pc++;
  if (frame && r.opcode == kOpBreakpoint) r.opcode = OpcodeUnderBreakpoint(frame, r.pc - 1);
  if (!BeginMode(r, frame)) return kRunBreak;
  state->abortRequested = false;
  state->running = true;
  bool endRequested = state->stepRequested;
  for (;;) {
    try {
      if (endRequested) {
        endRequested = false;
        if (!EndOnRequest(r)) break;
      }
      RunInstructions(r);
      break;
    } catch (const ZuRunTimeErrorThrow& error) {
      if (!TakeError(r, error.number)) {
        StopOnError(r, error.number);
        break;
      }
      r.opcode = *r.pc++;
      endRequested = state->stepRequested;
    }
  }
  return LeaveRun(r);
}
