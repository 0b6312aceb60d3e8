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
// the run; errors leave by ZuRunTimeErrorThrow. pc, top, locals, the opcode
// and the budget live in locals of the loop; they are written back to the
// registers before every instruction run out of line (and read again after
// it), so that handlers and the error search see them as they are.
void RunInstructions(EvalRegisters& r) {
  hot::Registers h{r.pc, r.top, r.locals};
  int32_t opcode = r.opcode;
  int32_t budget = r.budget;
#define TQ5_SAVE() (r.pc = h.pc, r.top = h.top, r.locals = h.locals, r.opcode = opcode, r.budget = budget)
#define TQ5_LOAD() (h.pc = r.pc, h.top = r.top, h.locals = r.locals, budget = r.budget)
// An instruction run out of line: on the registers, which it may change.
#define TQ5_OUT_OF_LINE(...) \
  TQ5_SAVE();                \
  __VA_ARGS__;               \
  TQ5_LOAD();                \
  break;
// One that may leave the loop: false from the step leaves.
#define TQ5_OUT_OF_LINE_OR_LEAVE(step) \
  TQ5_SAVE();                          \
  if (!(step)) return;                 \
  TQ5_LOAD();                          \
  break;
  for (;;) {
    if (--budget <= 0) {
      budget = kUnitBudget;
      if (PollUserBreak()) {
        TQ5_SAVE();
        r.result = kRunUserBreak;
        if (!IsBreakpointOpcode(opcode)) {
          SuspendRun(r, kRunUserBreak);
          return;
        }
      }
    }
    CallFrame* frame = CurrentFrame();
    switch (opcode) {
      case kOpLineLabel:
        if (!frame->inHandler) frame->lineLabel = h.pc[0];
        h.pc += 1;
        break;
      case kOpProcedureEntry:
        h.pc += 2;
        break;
      case kOpReturn: {
        TQ5_SAVE();
        if (r.mode == kModeRun && ReturnByShortRoad(r.state, &r.pc, &r.locals, &r.top)) {
          TQ5_LOAD();
          break;
        }
        int32_t* next = ReturnFromProcedure(r.state, &r.locals, &r.top, r.mode);
        if (!next) {
          r.result = kRunFinished;
          return;
        }
        r.pc = next;
        TQ5_LOAD();
        break;
      }
      case kOpEndExpression:
        TQ5_SAVE();
        RunEndExpression(r);
        return;
      case kOpNop:
        break;
      case kOpCallBuiltIn:
        TQ5_OUT_OF_LINE_OR_LEAVE(RunCallBuiltIn(r))
      case kOpGeneralCall:
        TQ5_OUT_OF_LINE_OR_LEAVE(RunGeneralCall(r))
      case kOpCallProcedure:
        TQ5_SAVE();
        if (!(r.mode == kModeRun && EnterByShortRoad(r.state, &r.pc, &r.top, &r.locals)))
          RunCallProcedure(r);
        TQ5_LOAD();
        break;
      case kOpReDim:
        TQ5_OUT_OF_LINE(RunReDim(r))
      case kOpErase:
        TQ5_OUT_OF_LINE(RunErase(r))
      case kOpGoSub: {
        TQ5_SAVE();
        int32_t label = r.pc[0];
        int32_t* marker = r.pc + 1;
        r.pc += 2;
        PushGoSub(r, frame, marker);
        Jump(r, frame, label);
        TQ5_LOAD();
        break;
      }
      case kOpGoSubReturn:
        TQ5_OUT_OF_LINE(RunGoSubReturn(r))
      case kOpOnGoSub:
        TQ5_OUT_OF_LINE(RunOnGoSub(r))
      case kOpOnGoTo:
        TQ5_OUT_OF_LINE(RunOnGoTo(r))
      case kOpOnError: {
        int32_t target = *h.pc++;
        frame->err = 0;
        frame->lineLabel = 0;
        frame->onErrorMode = target == -2 ? -2 : (target == -1 ? 0 : 1);
        frame->handlerIndex = target < 0 ? 0 : target;
        break;
      }
      case kOpError: {
        int32_t number = (--h.top)->integer;
        hot::RaiseAt(r, h.pc, h.top, number < 1 ? kInvalidArgument : number);
        break;
      }
      case kOpEnd:
        TQ5_SAVE();
        RunEnd(r);
        return;
      case kOpStop:
        TQ5_SAVE();
        RunStop(r);
        return;
      case kOpSetResumePoint: {
        int32_t label = *h.pc++;
        frame->resumeTarget = label ? frame->codeBase + label : nullptr;
        break;
      }
      case kOpForTest:
        TQ5_OUT_OF_LINE(RunForTest(r))
      case kOpMakeTemporary:
        if (MakeNumberTemporary(frame, h.top - 1, h.pc[0])) {
          ++h.pc;
          break;
        }
        TQ5_OUT_OF_LINE(MakeTemporary(r.top - 1, *r.pc++))
      case kOpStatementEnd:
        frame->numberTemporaryCount = 0;
        if (!frame->temporaries) break;
        TQ5_OUT_OF_LINE(FreeTemporaries(frame->temporaries); frame->temporaries = nullptr)
      case kOpWriteBack:
        TQ5_OUT_OF_LINE(WriteBackArguments(*r.pc++))
      case kOpCheckNull:
        if (h.top[-1].variant.vt == VT_NULL) hot::RaiseAt(r, h.pc, h.top, kInvalidUseOfNull);
        break;
      case kOpConvertReference:
        TQ5_OUT_OF_LINE(r.pc = MakeWriteBack(r.pc, r.top - 1, nullptr))
      case kOpConvertElementReference:
        TQ5_OUT_OF_LINE(r.pc = MakeWriteBack(r.pc, r.top - 1, &r.state->lastElement))
      case kOpWrapObject: {
        ObjectRef* object = h.top[-1].object;
        VARIANT& wrapped = h.top[-1].variant;
        VariantInit(&wrapped);
        wrapped.vt = VT_OBJECTREF;
        wrapped.byref = object;
        break;
      }
      case kOpUnwrapObject: {
        VARIANT& wrapped = h.top[-1].variant;
        if (wrapped.vt != VT_OBJECTREF) {
          TQ5_SAVE();
          ClearVariant(&wrapped);
          RaiseError(kObjectReferenceNotValid);
          TQ5_LOAD();
        }
        h.top[-1].object = static_cast<ObjectRef*>(wrapped.byref);
        break;
      }
      case kOpExitJump:
        if (frame->inHandler) {
          frame->err = 0;
          frame->erl = 0;
        }
        frame->inHandler = false;
        h.pc = frame->codeBase + h.pc[0];
        break;
      case kOpJump:
        h.pc = frame->codeBase + h.pc[0];
        break;
      case kOpJumpIfTrueVariant:
        TQ5_OUT_OF_LINE({
          int32_t label = *r.pc++;
          if (VariantIsTrue(&(--r.top)->variant)) Jump(r, frame, label);
        })
      case kOpJumpIfTrueInteger: {
        int32_t label = *h.pc++;
        if ((--h.top)->integer != 0) h.pc = frame->codeBase + label;
        break;
      }
      case kOpJumpIfTrueLong: {
        int32_t label = *h.pc++;
        if ((--h.top)->longValue != 0) h.pc = frame->codeBase + label;
        break;
      }
      case kOpJumpIfFalseVariant:
        TQ5_OUT_OF_LINE({
          int32_t label = *r.pc++;
          if (!VariantIsTrue(&(--r.top)->variant)) Jump(r, frame, label);
        })
      case kOpJumpIfFalseInteger: {
        int32_t label = *h.pc++;
        if ((--h.top)->integer == 0) h.pc = frame->codeBase + label;
        break;
      }
      case kOpJumpIfFalseLong: {
        int32_t label = *h.pc++;
        if ((--h.top)->longValue == 0) h.pc = frame->codeBase + label;
        break;
      }
      // The moves, constants, arithmetic, comparisons and Next that
      // programs spend their time in, inline (see bievhot_internal.h).
#define TQ5_MOVES(T)                                                                       \
  case kOpLoadFrame##T: hot::Push<kType##T>(h, hot::FrameAddress(h)); break;              \
  case kOpLoadRef##T: hot::Push<kType##T>(h, hot::RefAddress(h)); break;                  \
  case kOpLoadModule##T: hot::Push<kType##T>(h, hot::ModuleAddress(h, r)); break;         \
  case kOpStoreFrame##T: hot::Pop<kType##T>(h, hot::FrameAddress(h)); break;              \
  case kOpStoreRef##T: hot::Pop<kType##T>(h, hot::RefAddress(h)); break;                  \
  case kOpStoreModule##T: hot::Pop<kType##T>(h, hot::ModuleAddress(h, r)); break;         \
  case kOpConstant##T: hot::PushConstant<kType##T>(h); break;
      TQ5_MOVES(Integer)
      TQ5_MOVES(Long)
      TQ5_MOVES(Single)
      TQ5_MOVES(Double)
#undef TQ5_MOVES
      // The cases that answer false go on to the handler (default below).
#define TQ5_ELEMENTS(T)                                                                    \
  case kOpLoadElement1##T:                                                                \
    if (hot::LoadElement<kType##T>(h)) break;                                             \
    goto other;                                                                           \
  case kOpStoreElement1##T:                                                               \
    if (hot::StoreElement<kType##T>(h)) break;                                            \
    goto other;                                                                           \
  case kOpSetFrame##T: hot::SetFrame<kType##T>(h); break;
      TQ5_ELEMENTS(Integer)
      TQ5_ELEMENTS(Long)
      TQ5_ELEMENTS(Single)
      TQ5_ELEMENTS(Double)
#undef TQ5_ELEMENTS
      case kOpAddressFrame: {
        uint8_t* address = hot::FrameAddress(h);
        *h.top = {};
        (h.top++)->address = address;
        break;
      }
      case kOpAddressRef: {
        uint8_t* address = hot::RefAddress(h);
        *h.top = {};
        (h.top++)->address = address;
        break;
      }
      case kOpToIntegerFromLong:
        if (hot::IntegerFromLong(h)) break;
        goto other;
      case kOpToLongFromInteger:
        hot::LongFromInteger(h);
        break;
      case kOpIncFrameInteger:
        if (hot::IncrementFrame<int16_t>(h)) break;
        goto other;
      case kOpIncFrameLong:
        if (hot::IncrementFrame<int32_t>(h)) break;
        goto other;
#define TQ5_COMPARISONS(T, C)                                                                    \
  case kOpLess##T: hot::Compare<C, hot::Relation::Less>(h); break;                        \
  case kOpLessEqual##T: hot::Compare<C, hot::Relation::LessEqual>(h); break;              \
  case kOpGreater##T: hot::Compare<C, hot::Relation::Greater>(h); break;                  \
  case kOpGreaterEqual##T: hot::Compare<C, hot::Relation::GreaterEqual>(h); break;        \
  case kOpEqual##T: hot::Compare<C, hot::Relation::Equal>(h); break;                      \
  case kOpNotEqual##T: hot::Compare<C, hot::Relation::NotEqual>(h); break;
      TQ5_COMPARISONS(Integer, int16_t)
      TQ5_COMPARISONS(Long, int32_t)
      TQ5_COMPARISONS(Double, double)
#undef TQ5_COMPARISONS
#define TQ5_WHOLE(T, C)                                                                   \
  case kOpAdd##T: hot::Whole<C, hot::Arith::Add>(h, r); break;                            \
  case kOpSubtract##T: hot::Whole<C, hot::Arith::Subtract>(h, r); break;                  \
  case kOpMultiply##T: hot::Whole<C, hot::Arith::Multiply>(h, r); break;                  \
  case kOpMod##T: hot::WholeMod<C>(h, r); break;                                          \
  case kOpNextFrame##T: hot::NextFrame<C, false>(h, r, frame->codeBase); break;           \
  case kOpNextStepFrame##T: hot::NextFrame<C, true>(h, r, frame->codeBase); break;
      TQ5_WHOLE(Integer, int16_t)
      TQ5_WHOLE(Long, int32_t)
#undef TQ5_WHOLE
      default:
      other:
        TQ5_OUT_OF_LINE_OR_LEAVE(RunOtherInstruction(r))
    }
    opcode = *h.pc++;
  }
#undef TQ5_OUT_OF_LINE_OR_LEAVE
#undef TQ5_OUT_OF_LINE
#undef TQ5_LOAD
#undef TQ5_SAVE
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
