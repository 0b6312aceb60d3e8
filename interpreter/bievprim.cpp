#include "interpreter/bievprim.h"

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "foundation/zuexcept.h"
#include "interpreter/bievbreak.h"
#include "interpreter/bievcall.h"
#include "interpreter/bievdispatch_internal.h"
#include "interpreter/bievfused_internal.h"
#include "interpreter/bievfusedloops_internal.h"
#include "interpreter/bievhot_internal.h"
#include "interpreter/bievprim_internal.h"
#include "interpreter/bievservices.h"
#include "interpreter/bievshortroad_internal.h"
#include "interpreter/bievsupport.h"
#include "interpreter/biframestack.h"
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

// The handler of each instruction the loop runs itself begins with its
// label; the block's table (bievdispatch_internal.h) leads from each word
// to its handler, or to the handler of the group of instructions the word
// begins: no opcode is range-checked or looked up while a block runs.

// The opcodes the loop runs itself, by family: X(opcode) for each.
#define TQ5_TYPED_MOVES(X, T) \
  X(kOpLoadFrame##T) X(kOpLoadRef##T) X(kOpLoadModule##T) X(kOpStoreFrame##T) X(kOpStoreRef##T) \
  X(kOpStoreModule##T) X(kOpConstant##T) X(kOpLoadElement1##T) X(kOpStoreElement1##T) X(kOpSetFrame##T)
#define TQ5_TYPED_COMPARISONS(X, T) \
  X(kOpLess##T) X(kOpLessEqual##T) X(kOpGreater##T) X(kOpGreaterEqual##T) X(kOpEqual##T) X(kOpNotEqual##T)
#define TQ5_TYPED_WHOLE(X, T)                                                                       \
  X(kOpAdd##T) X(kOpSubtract##T) X(kOpMultiply##T) X(kOpMod##T) X(kOpNextFrame##T) X(kOpNextStepFrame##T) \
  X(kOpAddImmediate##T) X(kOpSubtractImmediate##T)
#define TQ5_INLINE_OPCODES(X)                                                                       \
  X(kOpLineLabel) X(kOpProcedureEntry) X(kOpReturn) X(kOpEndExpression) X(kOpNop) X(kOpCallBuiltIn) \
  X(kOpGeneralCall) X(kOpCallProcedure) X(kOpReDim) X(kOpErase) X(kOpGoSub) X(kOpGoSubReturn)      \
  X(kOpOnGoSub) X(kOpOnGoTo) X(kOpOnError) X(kOpError) X(kOpEnd) X(kOpStop) X(kOpSetResumePoint)    \
  X(kOpForTest) X(kOpMakeTemporary) X(kOpStatementEnd) X(kOpWriteBack) X(kOpCheckNull)             \
  X(kOpConvertReference) X(kOpConvertElementReference) X(kOpWrapObject) X(kOpUnwrapObject)         \
  X(kOpExitJump) X(kOpJump) X(kOpJumpIfTrueVariant) X(kOpJumpIfTrueInteger) X(kOpJumpIfTrueLong)   \
  X(kOpJumpIfFalseVariant) X(kOpJumpIfFalseInteger) X(kOpJumpIfFalseLong) X(kOpAddressFrame)       \
  X(kOpAddressRef) X(kOpToIntegerFromLong) X(kOpToLongFromInteger) X(kOpIncFrameInteger)           \
  X(kOpIncFrameLong)                                                                                \
  TQ5_TYPED_MOVES(X, Integer) TQ5_TYPED_MOVES(X, Long) TQ5_TYPED_MOVES(X, Single)                  \
  TQ5_TYPED_MOVES(X, Double) TQ5_TYPED_COMPARISONS(X, Integer) TQ5_TYPED_COMPARISONS(X, Long)      \
  TQ5_TYPED_COMPARISONS(X, Double) TQ5_TYPED_WHOLE(X, Integer) TQ5_TYPED_WHOLE(X, Long)

// The loop proper: leaves (returns) when an instruction ends or suspends
// the run; errors leave by ZuRunTimeErrorThrow. pc, top, locals, the opcode
// and the budget live in locals of the loop; they are written back to the
// registers before every instruction run out of line (and read again after
// it), so that handlers and the error search see them as they are (locals,
// which changes only by calls and returns, as it changes). The
// opcode goes only to the general handler, which looks it up: the others
// each serve one opcode (or a group beginning with it), and with computed
// goto the poll and the general handler alone read it from the code.
//
// Every instruction spends one unit of the budget before it runs; when the
// budget is spent the break poller is asked first.
void RunInstructions(EvalRegisters* registers) {
#if TQ5_THREADED_DISPATCH
#define TQ5_HANDLER(op) handle_##op:
#define TQ5_DISPATCH_ENTRY(op) {op, &&handle_##op},
  // The groups (handlers below), by kind: each with the distances and
  // opcodes of the instructions behind its first.
#define TQ5_GROUP(label, first, ...) {first, {__VA_ARGS__}, &&label},
#define TQ5_BEHIND(distance, opcode) (WordGroup::Behind{distance, opcode})
#define TQ5_FOR_RELATIONS(X, ...)                                                                   \
  X(Less, __VA_ARGS__) X(LessEqual, __VA_ARGS__) X(Greater, __VA_ARGS__) X(GreaterEqual, __VA_ARGS__) \
  X(Equal, __VA_ARGS__) X(NotEqual, __VA_ARGS__)
#define TQ5_FOR_ARITH(X, ...) X(Add, __VA_ARGS__) X(Subtract, __VA_ARGS__) X(Multiply, __VA_ARGS__)
#define TQ5_CONSTANT_ARITH_GROUP(Op, T) TQ5_GROUP(constant_##Op##T, kOpConstant##T, TQ5_BEHIND(2, kOp##Op##T))
#define TQ5_CONSTANT_TEST_GROUP(R, T) \
  TQ5_GROUP(constant_##R##T, kOpConstant##T, TQ5_BEHIND(2, kOp##R##T), TQ5_BEHIND(3, kOpJumpIfFalseInteger))
#define TQ5_TEST_GROUP(R, T) TQ5_GROUP(jump_##R##T, kOp##R##T, TQ5_BEHIND(1, kOpJumpIfFalseInteger))
#define TQ5_STORE_GROUP(Op, T) TQ5_GROUP(store_##Op##T, kOp##Op##T, TQ5_BEHIND(1, kOpStoreFrame##T))
#define TQ5_LOCALS_GROUP(Op, T) \
  TQ5_GROUP(locals_##Op##T, kOpLoadFrame##T, TQ5_BEHIND(2, kOpLoadFrame##T), TQ5_BEHIND(4, kOp##Op##T))
  // A local or a by-reference parameter (operands 1 and 2 words) with a
  // step by a constant, or a constant comparison and jump, behind it.
#define TQ5_LOADED_STEP_GROUPS(Where, T, operands)                                                     \
  TQ5_GROUP(Where##_Add##T, kOpLoad##Where##T, TQ5_BEHIND(operands + 1, kOpAddImmediate##T))           \
  TQ5_GROUP(Where##_Subtract##T, kOpLoad##Where##T, TQ5_BEHIND(operands + 1, kOpSubtractImmediate##T))
#define TQ5_LOADED_TEST_GROUP(R, Where, T, operands)                                                   \
  TQ5_GROUP(Where##_##R##T, kOpLoad##Where##T, TQ5_BEHIND(operands + 1, kOpConstant##T),              \
            TQ5_BEHIND(operands + 3, kOp##R##T), TQ5_BEHIND(operands + 4, kOpJumpIfFalseInteger))
  // A local or a by-reference parameter stored at once into a local.
#define TQ5_COPY_GROUPS(T)                                                                             \
  TQ5_GROUP(Frame_Copy##T, kOpLoadFrame##T, TQ5_BEHIND(2, kOpStoreFrame##T))                          \
  TQ5_GROUP(Ref_Copy##T, kOpLoadRef##T, TQ5_BEHIND(3, kOpStoreFrame##T))
#define TQ5_WHOLE_GROUPS(T)                                                                   \
  TQ5_FOR_ARITH(TQ5_CONSTANT_ARITH_GROUP, T) TQ5_CONSTANT_ARITH_GROUP(Mod, T)                 \
  TQ5_FOR_RELATIONS(TQ5_CONSTANT_TEST_GROUP, T) TQ5_FOR_RELATIONS(TQ5_TEST_GROUP, T)          \
  TQ5_FOR_ARITH(TQ5_STORE_GROUP, T) TQ5_FOR_ARITH(TQ5_LOCALS_GROUP, T)                        \
  TQ5_LOADED_STEP_GROUPS(Frame, T, 1) TQ5_LOADED_STEP_GROUPS(Ref, T, 2)                       \
  TQ5_FOR_RELATIONS(TQ5_LOADED_TEST_GROUP, Frame, T, 1) TQ5_FOR_RELATIONS(TQ5_LOADED_TEST_GROUP, Ref, T, 2)
  using dispatch::WordGroup;
  // Static, so that the lists take no room in the loop's own frame.
  static const dispatch::OpcodeHandler kHandlers[] = {TQ5_INLINE_OPCODES(TQ5_DISPATCH_ENTRY)};
  static const WordGroup kGroups[] = {
      TQ5_WHOLE_GROUPS(Integer) TQ5_WHOLE_GROUPS(Long) TQ5_FOR_RELATIONS(TQ5_TEST_GROUP, Double)
      TQ5_COPY_GROUPS(Integer) TQ5_COPY_GROUPS(Long) TQ5_COPY_GROUPS(Single) TQ5_COPY_GROUPS(Double)
      TQ5_GROUP(statement_end_Return, kOpStatementEnd, TQ5_BEHIND(1, kOpReturn))};
  static const dispatch::ArgumentTemporary kTemporaries[] = {
      {kTypeInteger, &&temporary_Integer}, {kTypeLong, &&temporary_Long}, {kTypeDouble, &&temporary_Double}};
  static const bool dispatchFilled =
      (dispatch::FillHandlers(&&handle_other, kHandlers, kGroups, kTemporaries, &&jump_Return), true);
  (void)dispatchFilled;
#undef TQ5_WHOLE_GROUPS
#undef TQ5_COPY_GROUPS
#undef TQ5_LOADED_TEST_GROUP
#undef TQ5_LOADED_STEP_GROUPS
#undef TQ5_LOCALS_GROUP
#undef TQ5_STORE_GROUP
#undef TQ5_TEST_GROUP
#undef TQ5_CONSTANT_TEST_GROUP
#undef TQ5_CONSTANT_ARITH_GROUP
#undef TQ5_GROUP
#undef TQ5_BEHIND
#undef TQ5_DISPATCH_ENTRY
#endif
  // Called without registers only to fill the table.
  if (!registers) return;
  EvalRegisters& r = *registers;
  hot::Registers h{r.pc, r.top, r.locals};
  int32_t opcode = r.opcode;
  int32_t budget = r.budget;
  // The current frame, kept here as the loop changes it (short calls and
  // returns) and read again after any instruction run out of line.
  CallFrame* fr = CurrentFrame();
  [[maybe_unused]] uintptr_t bias = fr ? fr->dispatchBias : 0;
  // The loop's locals always equal the registers' (the short call and
  // return write both), so they are not written back.
#define TQ5_SAVE() (r.pc = h.pc, r.top = h.top, r.budget = budget)
#define TQ5_LOAD()                                                                           \
  (h.pc = r.pc, h.top = r.top, h.locals = r.locals, budget = r.budget, fr = CurrentFrame(), \
   bias = fr ? fr->dispatchBias : 0)
#if TQ5_THREADED_DISPATCH
// Steps over the next opcode and jumps to its handler, which knows it;
// the poll and the instructions run by RunOtherInstruction read it.
#define TQ5_NEXT()                                 \
  do {                                             \
    ++h.pc;                                        \
    if (--budget <= 0) {                           \
      opcode = h.pc[-1];                           \
      goto poll;                                   \
    }                                              \
    goto* *dispatch::HandlerOfWordBefore(bias, h.pc); \
  } while (0)
// From inside a handler's own switch.
#define TQ5_NEXT_FROM_SWITCH() TQ5_NEXT()
#else
#define TQ5_HANDLER(op) case op:
#define TQ5_NEXT() break
#define TQ5_NEXT_FROM_SWITCH() goto next_instruction
#endif
// An instruction run out of line: on the registers, which it may change.
#define TQ5_OUT_OF_LINE(...) \
  TQ5_SAVE();                \
  __VA_ARGS__;               \
  TQ5_LOAD();                \
  TQ5_NEXT();
// One that may leave the loop: false from the step leaves.
#define TQ5_OUT_OF_LINE_OR_LEAVE(step) \
  TQ5_SAVE();                          \
  if (!(step)) return;                 \
  TQ5_LOAD();                          \
  TQ5_NEXT();
// An instruction whose handler finds it needs the general one (other
// below), which looks the opcode up.
#define TQ5_TO_OTHER(op) \
  do {                   \
    opcode = (op);       \
    goto other_known;    \
  } while (0)
  for (;;) {
    // In the threaded form this head runs once; later polls jump in.
    if (--budget <= 0) {
#if TQ5_THREADED_DISPATCH
    poll:
#endif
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
#if TQ5_THREADED_DISPATCH
    // The opcode here may be the one under a breakpoint, not the word.
    if (dispatch::g_byOpcode[dispatch::DispatchIndex(opcode)] == &&handle_other) goto other_known;
    goto* dispatch::g_byOpcode[dispatch::DispatchIndex(opcode)];
    {
#else
    switch (opcode) {
#endif
      TQ5_HANDLER(kOpLineLabel) {
        CallFrame* frame = fr;
        if (!frame->inHandler) frame->lineLabel = h.pc[0];
        h.pc += 1;
        TQ5_NEXT();
      }
      TQ5_HANDLER(kOpProcedureEntry)
        h.pc += 2;
        TQ5_NEXT();
      TQ5_HANDLER(kOpReturn) {
        if (r.mode == kModeRun &&
            ReturnByShortRoad(r.state, &fr, &h.pc, &h.locals, &h.top, &bias, [&] { TQ5_SAVE(); })) {
          r.locals = h.locals;
          TQ5_NEXT();
        }
        TQ5_SAVE();
        int32_t* next = ReturnFromProcedure(r.state, &r.locals, &r.top, r.mode);
        if (!next) {
          r.result = kRunFinished;
          return;
        }
        r.pc = next;
        TQ5_LOAD();
        TQ5_NEXT();
      }
      TQ5_HANDLER(kOpEndExpression)
        TQ5_SAVE();
        RunEndExpression(r);
        return;
      TQ5_HANDLER(kOpNop)
        TQ5_NEXT();
      TQ5_HANDLER(kOpCallBuiltIn)
        TQ5_OUT_OF_LINE_OR_LEAVE(RunCallBuiltIn(r))
      TQ5_HANDLER(kOpGeneralCall)
        TQ5_OUT_OF_LINE_OR_LEAVE(RunGeneralCall(r))
      TQ5_HANDLER(kOpCallProcedure)
        TQ5_SAVE();
        // The short road works on the loop's own registers; an error raised
        // later writes back pc and top (hot::RaiseAt), and locals is kept.
        if (r.mode == kModeRun && EnterByShortRoad(r.state, &fr, &h.pc, &h.top, &h.locals, &bias)) {
          r.locals = h.locals;
          TQ5_NEXT();
        }
        RunCallProcedure(r);
        TQ5_LOAD();
        TQ5_NEXT();
      TQ5_HANDLER(kOpReDim)
        TQ5_OUT_OF_LINE(RunReDim(r))
      TQ5_HANDLER(kOpErase)
        TQ5_OUT_OF_LINE(RunErase(r))
      TQ5_HANDLER(kOpGoSub) {
        TQ5_SAVE();
        CallFrame* frame = fr;
        int32_t label = r.pc[0];
        int32_t* marker = r.pc + 1;
        r.pc += 2;
        PushGoSub(r, frame, marker);
        Jump(r, frame, label);
        TQ5_LOAD();
        TQ5_NEXT();
      }
      TQ5_HANDLER(kOpGoSubReturn)
        TQ5_OUT_OF_LINE(RunGoSubReturn(r))
      TQ5_HANDLER(kOpOnGoSub)
        TQ5_OUT_OF_LINE(RunOnGoSub(r))
      TQ5_HANDLER(kOpOnGoTo)
        TQ5_OUT_OF_LINE(RunOnGoTo(r))
      TQ5_HANDLER(kOpOnError) {
        CallFrame* frame = WithErrorFields(fr);
        int32_t target = *h.pc++;
        frame->err = 0;
        frame->lineLabel = 0;
        frame->onErrorMode = target == -2 ? -2 : (target == -1 ? 0 : 1);
        frame->handlerIndex = target < 0 ? 0 : target;
        TQ5_NEXT();
      }
      TQ5_HANDLER(kOpError) {
        int32_t number = (--h.top)->integer;
        hot::RaiseAt(r, h.pc, h.top, number < 1 ? kInvalidArgument : number);
        TQ5_NEXT();
      }
      TQ5_HANDLER(kOpEnd)
        TQ5_SAVE();
        RunEnd(r);
        return;
      TQ5_HANDLER(kOpStop)
        TQ5_SAVE();
        RunStop(r);
        return;
      TQ5_HANDLER(kOpSetResumePoint) {
        CallFrame* frame = WithErrorFields(fr);
        int32_t label = *h.pc++;
        frame->resumeTarget = label ? frame->codeBase + label : nullptr;
        TQ5_NEXT();
      }
      TQ5_HANDLER(kOpForTest)
        TQ5_OUT_OF_LINE(RunForTest(r))
      // A number taken at once as an argument of a call holds itself.
      TQ5_HANDLER(kOpMakeTemporary)
        if (h.pc[1] == kOpCallProcedure && h.pc[2] > 0 && MakeArgumentTemporary(h.top - 1, h.pc[0])) {
          ++h.pc;
          TQ5_NEXT();
        }
        if (MakeNumberTemporary(fr, h.top - 1, h.pc[0])) {
          ++h.pc;
          TQ5_NEXT();
        }
        TQ5_OUT_OF_LINE(MakeTemporary(r.top - 1, *r.pc++))
      TQ5_HANDLER(kOpStatementEnd) {
        CallFrame* frame = fr;
        frame->numberTemporaryCount = 0;
        if (!frame->temporaries) TQ5_NEXT();
        TQ5_OUT_OF_LINE(FreeTemporaries(frame->temporaries); frame->temporaries = nullptr)
      }
      TQ5_HANDLER(kOpWriteBack)
        TQ5_OUT_OF_LINE(WriteBackArguments(*r.pc++))
      TQ5_HANDLER(kOpCheckNull)
        if (h.top[-1].variant.vt == VT_NULL) hot::RaiseAt(r, h.pc, h.top, kInvalidUseOfNull);
        TQ5_NEXT();
      TQ5_HANDLER(kOpConvertReference)
        TQ5_OUT_OF_LINE(r.pc = MakeWriteBack(r.pc, r.top - 1, nullptr))
      TQ5_HANDLER(kOpConvertElementReference)
        TQ5_OUT_OF_LINE(r.pc = MakeWriteBack(r.pc, r.top - 1, &r.state->lastElement))
      TQ5_HANDLER(kOpWrapObject) {
        ObjectRef* object = h.top[-1].object;
        VARIANT& wrapped = h.top[-1].variant;
        VariantInit(&wrapped);
        wrapped.vt = VT_OBJECTREF;
        wrapped.byref = object;
        TQ5_NEXT();
      }
      TQ5_HANDLER(kOpUnwrapObject) {
        VARIANT& wrapped = h.top[-1].variant;
        if (wrapped.vt != VT_OBJECTREF) {
          TQ5_SAVE();
          ClearVariant(&wrapped);
          RaiseError(kObjectReferenceNotValid);
        }
        h.top[-1].object = static_cast<ObjectRef*>(wrapped.byref);
        TQ5_NEXT();
      }
      TQ5_HANDLER(kOpExitJump) {
        CallFrame* frame = fr;
        if (frame->inHandler) {
          frame->err = 0;
          frame->erl = 0;
        }
        frame->inHandler = false;
        h.pc = frame->codeBase + h.pc[0];
        TQ5_NEXT();
      }
      TQ5_HANDLER(kOpJump)
        h.pc = fr->codeBase + h.pc[0];
        TQ5_NEXT();
#if TQ5_THREADED_DISPATCH
      // A jump to a Return (bievdispatch_internal.h): one unit for each.
      jump_Return: {
        int32_t* target = fr->codeBase + h.pc[0];
        if (budget <= 1 || *target != kOpReturn) {
          h.pc = target;
          TQ5_NEXT();
        }
        --budget;
        h.pc = target + 1;
        goto handle_kOpReturn;
      }
#endif
      TQ5_HANDLER(kOpJumpIfTrueVariant)
        TQ5_OUT_OF_LINE({
          int32_t label = *r.pc++;
          if (VariantIsTrue(&(--r.top)->variant)) Jump(r, fr, label);
        })
      TQ5_HANDLER(kOpJumpIfTrueInteger) {
        int32_t label = *h.pc++;
        if ((--h.top)->integer != 0) h.pc = fr->codeBase + label;
        TQ5_NEXT();
      }
      TQ5_HANDLER(kOpJumpIfTrueLong) {
        int32_t label = *h.pc++;
        if ((--h.top)->longValue != 0) h.pc = fr->codeBase + label;
        TQ5_NEXT();
      }
      TQ5_HANDLER(kOpJumpIfFalseVariant)
        TQ5_OUT_OF_LINE({
          int32_t label = *r.pc++;
          if (!VariantIsTrue(&(--r.top)->variant)) Jump(r, fr, label);
        })
      TQ5_HANDLER(kOpJumpIfFalseInteger) {
        int32_t label = *h.pc++;
        if ((--h.top)->integer == 0) h.pc = fr->codeBase + label;
        TQ5_NEXT();
      }
      TQ5_HANDLER(kOpJumpIfFalseLong) {
        int32_t label = *h.pc++;
        if ((--h.top)->longValue == 0) h.pc = fr->codeBase + label;
        TQ5_NEXT();
      }
      // The moves, constants, arithmetic, comparisons and Next that
      // programs spend their time in, inline (see bievhot_internal.h).
#define TQ5_MOVES(T)                                                                                 \
  TQ5_HANDLER(kOpLoadRef##T) hot::Push<kType##T>(h, hot::RefAddress(h)); TQ5_NEXT();                \
  TQ5_HANDLER(kOpLoadModule##T) hot::Push<kType##T>(h, hot::ModuleAddress(h, r)); TQ5_NEXT();       \
  TQ5_HANDLER(kOpStoreFrame##T) hot::Pop<kType##T>(h, hot::FrameAddress(h)); TQ5_NEXT();            \
  TQ5_HANDLER(kOpStoreRef##T) hot::Pop<kType##T>(h, hot::RefAddress(h)); TQ5_NEXT();                \
  TQ5_HANDLER(kOpStoreModule##T) hot::Pop<kType##T>(h, hot::ModuleAddress(h, r)); TQ5_NEXT();
      TQ5_MOVES(Integer)
      TQ5_MOVES(Long)
      TQ5_MOVES(Single)
      TQ5_MOVES(Double)
#undef TQ5_MOVES
      TQ5_HANDLER(kOpLoadFrameSingle) hot::Push<kTypeSingle>(h, hot::FrameAddress(h)); TQ5_NEXT();
      TQ5_HANDLER(kOpLoadFrameDouble) hot::Push<kTypeDouble>(h, hot::FrameAddress(h)); TQ5_NEXT();
      TQ5_HANDLER(kOpLoadFrameInteger) hot::Push<kTypeInteger>(h, hot::FrameAddress(h)); TQ5_NEXT();
      TQ5_HANDLER(kOpLoadFrameLong) hot::Push<kTypeLong>(h, hot::FrameAddress(h)); TQ5_NEXT();
      TQ5_HANDLER(kOpConstantInteger) hot::PushConstant<kTypeInteger>(h); TQ5_NEXT();
      TQ5_HANDLER(kOpConstantLong) hot::PushConstant<kTypeLong>(h); TQ5_NEXT();
#if TQ5_THREADED_DISPATCH
      // The groups the block's table gives their first word (the list
      // above; bievfused_internal.h). Each runs as one while the budget has
      // a unit for each of its instructions, and is otherwise its first
      // instruction alone.
#define TQ5_GROUP_HANDLER(label, units, alone, together) \
  label:                                                 \
    if (budget <= (units)) {                             \
      alone;                                             \
    } else {                                             \
      budget -= (units);                                 \
      together;                                          \
    }                                                    \
    TQ5_NEXT();
#define TQ5_CONSTANT_ARITH(Op, T, C)                                                      \
  TQ5_GROUP_HANDLER(constant_##Op##T, 1, hot::PushConstant<kType##T>(h),                 \
                    (hot::WholeWithConstant<C, hot::Arith::Op>(h, r)))
#define TQ5_CONSTANT_TEST(R, T, C)                                                        \
  TQ5_GROUP_HANDLER(constant_##R##T, 2, hot::PushConstant<kType##T>(h),                  \
                    (hot::CompareConstantAndJumpIfFalse<C, hot::Relation::R>(h, fr->codeBase)))
#define TQ5_TEST(R, T, C)                                                                 \
  TQ5_GROUP_HANDLER(jump_##R##T, 1, (hot::Compare<C, hot::Relation::R>(h)),               \
                    (hot::CompareAndJumpIfFalse<C, hot::Relation::R>(h, fr->codeBase)))
#define TQ5_STORE(Op, T, C)                                                               \
  TQ5_GROUP_HANDLER(store_##Op##T, 1, (hot::Whole<C, hot::Arith::Op>(h, r)),              \
                    (hot::WholeIntoFrame<C, hot::Arith::Op>(h, r)))
#define TQ5_LOCALS(Op, T, C)                                                              \
  TQ5_GROUP_HANDLER(locals_##Op##T, 2, hot::Push<kType##T>(h, hot::FrameAddress(h)),     \
                    (hot::WholeOfLocals<C, hot::Arith::Op>(h, r)))
#define TQ5_LOADED_STEP(Op, Where, T, C)                                                  \
  TQ5_GROUP_HANDLER(Where##_##Op##T, 1, hot::Push<kType##T>(h, hot::Where##Address(h)),  \
                    (hot::Push<kType##T>(h, hot::Where##Address(h)), ++h.pc,              \
                     hot::WholeWithConstant<C, hot::Arith::Op, 1>(h, r)))
#define TQ5_LOADED_TEST(R, Where, T, C)                                                   \
  TQ5_GROUP_HANDLER(Where##_##R##T, 3, hot::Push<kType##T>(h, hot::Where##Address(h)),   \
                    (hot::Push<kType##T>(h, hot::Where##Address(h)), ++h.pc,              \
                     hot::CompareConstantAndJumpIfFalse<C, hot::Relation::R>(h, fr->codeBase)))
#define TQ5_COPY(Where, T)                                                                \
  TQ5_GROUP_HANDLER(Where##_Copy##T, 1, hot::Push<kType##T>(h, hot::Where##Address(h)),  \
                    hot::CopyIntoFrame<kType##T>(h, hot::Where##Address(h)))
#define TQ5_COPIES(T) TQ5_COPY(Frame, T) TQ5_COPY(Ref, T)
#define TQ5_WHOLE_GROUP_HANDLERS(T, C)                                                          \
  TQ5_FOR_ARITH(TQ5_CONSTANT_ARITH, T, C)                                                       \
  TQ5_GROUP_HANDLER(constant_Mod##T, 1, hot::PushConstant<kType##T>(h), hot::WholeModConstant<C>(h, r)) \
  TQ5_FOR_RELATIONS(TQ5_CONSTANT_TEST, T, C) TQ5_FOR_RELATIONS(TQ5_TEST, T, C)                  \
  TQ5_FOR_ARITH(TQ5_STORE, T, C) TQ5_FOR_ARITH(TQ5_LOCALS, T, C)                                \
  TQ5_LOADED_STEP(Add, Frame, T, C) TQ5_LOADED_STEP(Subtract, Frame, T, C)                      \
  TQ5_LOADED_STEP(Add, Ref, T, C) TQ5_LOADED_STEP(Subtract, Ref, T, C)                          \
  TQ5_FOR_RELATIONS(TQ5_LOADED_TEST, Frame, T, C) TQ5_FOR_RELATIONS(TQ5_LOADED_TEST, Ref, T, C)
      TQ5_WHOLE_GROUP_HANDLERS(Integer, int16_t)
      TQ5_WHOLE_GROUP_HANDLERS(Long, int32_t)
      TQ5_FOR_RELATIONS(TQ5_TEST, Double, double)
      TQ5_COPIES(Integer)
      TQ5_COPIES(Long)
      TQ5_COPIES(Single)
      TQ5_COPIES(Double)
      // The end of a statement that made temporaries, right before the
      // return: with none left to free, the return runs at once.
      statement_end_Return:
        if (budget <= 1 || fr->temporaries) goto handle_kOpStatementEnd;
        --budget;
        fr->numberTemporaryCount = 0;
        ++h.pc;
        goto handle_kOpReturn;
#undef TQ5_WHOLE_GROUP_HANDLERS
#undef TQ5_COPIES
#undef TQ5_COPY
#undef TQ5_LOADED_TEST
#undef TQ5_LOADED_STEP
#undef TQ5_LOCALS
#undef TQ5_STORE
#undef TQ5_TEST
#undef TQ5_CONSTANT_TEST
#undef TQ5_CONSTANT_ARITH
#undef TQ5_GROUP_HANDLER
      // The number temporaries made for the call behind them (ArgumentTemporary above).
#define TQ5_ARGUMENT_TEMPORARY(T)                             \
  temporary_##T:                                              \
    MakeArgumentTemporary(h.top - 1, kType##T);               \
    ++h.pc;                                                   \
    TQ5_NEXT();
      TQ5_ARGUMENT_TEMPORARY(Integer)
      TQ5_ARGUMENT_TEMPORARY(Long)
      TQ5_ARGUMENT_TEMPORARY(Double)
#undef TQ5_ARGUMENT_TEMPORARY
#endif
      TQ5_HANDLER(kOpConstantSingle) hot::PushConstant<kTypeSingle>(h); TQ5_NEXT();
      TQ5_HANDLER(kOpConstantDouble) hot::PushConstant<kTypeDouble>(h); TQ5_NEXT();
      // The cases that answer false go on to the handler (other below).
#define TQ5_ELEMENTS(T)                                \
  TQ5_HANDLER(kOpLoadElement1##T)                      \
    if (hot::LoadElement<kType##T>(h)) TQ5_NEXT();     \
    TQ5_TO_OTHER(kOpLoadElement1##T);                  \
  TQ5_HANDLER(kOpStoreElement1##T)                     \
    if (hot::StoreElement<kType##T>(h)) TQ5_NEXT();    \
    TQ5_TO_OTHER(kOpStoreElement1##T);                 \
  TQ5_HANDLER(kOpSetFrame##T) hot::SetFrame<kType##T>(h); TQ5_NEXT();
      TQ5_ELEMENTS(Integer)
      TQ5_ELEMENTS(Long)
      TQ5_ELEMENTS(Single)
      TQ5_ELEMENTS(Double)
#undef TQ5_ELEMENTS
      TQ5_HANDLER(kOpAddressFrame) {
        uint8_t* address = hot::FrameAddress(h);
        *h.top = {};
        (h.top++)->address = address;
        TQ5_NEXT();
      }
      TQ5_HANDLER(kOpAddressRef) {
        uint8_t* address = hot::RefAddress(h);
        *h.top = {};
        (h.top++)->address = address;
        TQ5_NEXT();
      }
      // A Long subscript converted for the element load or constant store
      // right behind it runs with it as one, and an Integer element so
      // loaded with the comparison with a constant and the jump if false
      // behind it (bievfused_internal.h).
#define TQ5_FUSED_ELEMENT_TEST(R)                                                                    \
  case kOp##R##Integer:                                                                              \
    if (!hot::ElementByLongCompareAndJumpIfFalse<hot::Relation::R>(h, fr->codeBase))                 \
      break;                                                                                         \
    budget -= 4;                                                                                     \
    TQ5_NEXT_FROM_SWITCH();
      TQ5_HANDLER(kOpToIntegerFromLong)
        if (h.pc[0] == kOpLoadElement1Integer && h.pc[3] == kOpConstantInteger &&
            h.pc[6] == kOpJumpIfFalseInteger && budget > 4) {
          switch (h.pc[5]) {
            TQ5_FUSED_ELEMENT_TEST(Less)
            TQ5_FUSED_ELEMENT_TEST(LessEqual)
            TQ5_FUSED_ELEMENT_TEST(Greater)
            TQ5_FUSED_ELEMENT_TEST(GreaterEqual)
            TQ5_FUSED_ELEMENT_TEST(Equal)
            TQ5_FUSED_ELEMENT_TEST(NotEqual)
            default:
              break;
          }
        }
#undef TQ5_FUSED_ELEMENT_TEST
        if (h.pc[0] == kOpLoadElement1Integer && budget > 1 && hot::LoadElementByLong<kTypeInteger>(h)) {
          --budget;
          TQ5_NEXT();
        }
        if (h.pc[0] == kOpLoadElement1Long && budget > 1 && hot::LoadElementByLong<kTypeLong>(h)) {
          --budget;
          TQ5_NEXT();
        }
        if (h.pc[0] == kOpConstantInteger && h.pc[2] == kOpStoreElement1Integer && budget > 2 &&
            hot::StoreConstantByLong(h)) {
          budget -= 2;
          TQ5_NEXT();
        }
        if (hot::IntegerFromLong(h)) TQ5_NEXT();
        TQ5_TO_OTHER(kOpToIntegerFromLong);
      TQ5_HANDLER(kOpToLongFromInteger)
        hot::LongFromInteger(h);
        TQ5_NEXT();
      TQ5_HANDLER(kOpIncFrameInteger)
        if (hot::IncrementFrame<int16_t>(h)) TQ5_NEXT();
        TQ5_TO_OTHER(kOpIncFrameInteger);
      TQ5_HANDLER(kOpIncFrameLong)
        if (hot::IncrementFrame<int32_t>(h)) TQ5_NEXT();
        TQ5_TO_OTHER(kOpIncFrameLong);
#define TQ5_COMPARE(op, C, R)            \
  TQ5_HANDLER(op)                        \
    hot::Compare<C, hot::Relation::R>(h); \
    TQ5_NEXT();
#define TQ5_COMPARISONS(T, C)                                                                        \
  TQ5_COMPARE(kOpLess##T, C, Less) TQ5_COMPARE(kOpLessEqual##T, C, LessEqual)                        \
  TQ5_COMPARE(kOpGreater##T, C, Greater) TQ5_COMPARE(kOpGreaterEqual##T, C, GreaterEqual)            \
  TQ5_COMPARE(kOpEqual##T, C, Equal) TQ5_COMPARE(kOpNotEqual##T, C, NotEqual)
      TQ5_COMPARISONS(Integer, int16_t)
      TQ5_COMPARISONS(Long, int32_t)
      TQ5_COMPARISONS(Double, double)
#undef TQ5_COMPARISONS
#undef TQ5_COMPARE
#define TQ5_ARITH(T, C, Op)                  \
  TQ5_HANDLER(kOp##Op##T)                    \
    hot::Whole<C, hot::Arith::Op>(h, r);     \
    TQ5_NEXT();
      // A loop body (or the code after the loop) that begins by loading a
      // local of the counter's type has that load run with the Next.
#define TQ5_LOAD_AFTER_NEXT(T)                                                                       \
  if (h.pc[0] == kOpLoadFrame##T && budget > 1) {                                                    \
    --budget;                                                                                        \
    ++h.pc;                                                                                          \
    hot::Push<kType##T>(h, hot::FrameAddress(h));                                                    \
  }
      // A Long loop whose body is a constant element store by the counter
      // runs its rounds in the Next (bievfusedloops_internal.h).
#define TQ5_ROUNDS_AFTER_NEXT(T, kStepped)                                                           \
  if constexpr (kType##T == kTypeLong) {                                                             \
    if (h.pc + hot::kFillBodyWords == next) {                                                        \
      const hot::Rounds rounds = hot::FillRounds<kStepped>(h.pc, h.locals, budget, next);            \
      h.pc = rounds.pc;                                                                              \
      budget -= rounds.spent;                                                                        \
    }                                                                                                \
  }
#define TQ5_WHOLE(T, C)                                                                              \
  TQ5_ARITH(T, C, Add) TQ5_ARITH(T, C, Subtract) TQ5_ARITH(T, C, Multiply)                           \
  TQ5_HANDLER(kOpMod##T) hot::WholeMod<C>(h, r); TQ5_NEXT();                                         \
  TQ5_HANDLER(kOpAddImmediate##T) hot::WholeWithConstant<C, hot::Arith::Add, 1>(h, r); TQ5_NEXT();   \
  TQ5_HANDLER(kOpSubtractImmediate##T) hot::WholeWithConstant<C, hot::Arith::Subtract, 1>(h, r);     \
  TQ5_NEXT();                                                                                        \
  TQ5_HANDLER(kOpNextFrame##T) {                                                                     \
    const int32_t* next = h.pc - 1;                                                                  \
    hot::NextFrame<C, false>(h, r, fr->codeBase);                                                    \
    TQ5_ROUNDS_AFTER_NEXT(T, false)                                                                  \
    TQ5_LOAD_AFTER_NEXT(T)                                                                           \
    TQ5_NEXT();                                                                                      \
  }                                                                                                  \
  TQ5_HANDLER(kOpNextStepFrame##T) {                                                                 \
    const int32_t* next = h.pc - 1;                                                                  \
    hot::NextFrame<C, true>(h, r, fr->codeBase);                                                     \
    TQ5_ROUNDS_AFTER_NEXT(T, true)                                                                   \
    TQ5_LOAD_AFTER_NEXT(T)                                                                           \
    TQ5_NEXT();                                                                                      \
  }
      TQ5_WHOLE(Integer, int16_t)
      TQ5_WHOLE(Long, int32_t)
#undef TQ5_WHOLE
#undef TQ5_ARITH
#undef TQ5_LOAD_AFTER_NEXT
#undef TQ5_ROUNDS_AFTER_NEXT
#if TQ5_THREADED_DISPATCH
      handle_other:
        opcode = h.pc[-1];
#else
      default:
#endif
      other_known:
        r.opcode = opcode;
        TQ5_OUT_OF_LINE_OR_LEAVE(RunOtherInstruction(r))
    }
#if !TQ5_THREADED_DISPATCH
  next_instruction:
    opcode = *h.pc++;
#endif
  }
#undef TQ5_FOR_ARITH
#undef TQ5_FOR_RELATIONS
#undef TQ5_TO_OTHER
#undef TQ5_OUT_OF_LINE_OR_LEAVE
#undef TQ5_OUT_OF_LINE
#undef TQ5_NEXT_FROM_SWITCH
#undef TQ5_NEXT
#undef TQ5_HANDLER
#undef TQ5_LOAD
#undef TQ5_SAVE
}

#undef TQ5_INLINE_OPCODES
#undef TQ5_TYPED_WHOLE
#undef TQ5_TYPED_COMPARISONS
#undef TQ5_TYPED_MOVES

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

#if TQ5_THREADED_DISPATCH
void dispatch::EnsureHandlers() { RunInstructions(nullptr); }
#endif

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

namespace {

[[gnu::noinline]] int32_t RunPcode(ThreadState* state, int32_t mode);

// Where the loop's own native frame starts within its page. The loop keeps
// its registers record and a few spilled values on the native stack, and
// the processor takes a load for dependent on an earlier store to the same
// offset within another page; the stack's place within its page follows
// the process's arguments and environment, so left to chance the loop's
// slots would meet the fields of the first frames (whose chunks start on a
// page: biframestack.cpp) in some runs and not others, by up to a third of
// the time of a call-heavy program.
constexpr uintptr_t kLoopFrameOffset = 2048;

}  // namespace

int32_t EvaluatePcode(ThreadState* state, int32_t mode) {
  const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  void* room = __builtin_alloca((here - kLoopFrameOffset) & (framestack::kFramePageBytes - 1));
  // Kept: a room nothing reads would be left out.
  asm volatile("" : : "r"(room) : "memory");
  return RunPcode(state, mode);
}

namespace {

int32_t RunPcode(ThreadState* state, int32_t mode) {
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
      RunInstructions(&r);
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

}  // namespace
