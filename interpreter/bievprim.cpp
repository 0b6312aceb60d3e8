#include "interpreter/bievprim.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <initializer_list>
#include <iterator>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "foundation/zuexcept.h"
#include "interpreter/bievbreak.h"
#include "interpreter/bievcall.h"
#include "interpreter/bievfused_internal.h"
#include "interpreter/bievfusedloops_internal.h"
#include "interpreter/bievhot_internal.h"
#include "interpreter/bievprim_internal.h"
#include "interpreter/bievservices.h"
#include "interpreter/bievshortroad_internal.h"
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

// Where each instruction the loop runs itself begins: with computed goto
// (GCC and Clang), every handler ends in its own indirect jump to the next
// one, so that the processor predicts each jump from the instruction
// before it; otherwise a plain switch. The jump goes through the table
// beside the code block (bievprim.h), which gives for each word the
// handler it would have as an opcode, made once from the table by opcode
// below: no opcode is range-checked or looked up while the block runs.
#if defined(__GNUC__)
#define TQ5_THREADED_DISPATCH 1
#else
#define TQ5_THREADED_DISPATCH 0
#endif

#if TQ5_THREADED_DISPATCH
struct DispatchEntry {
  int32_t opcode;
  void* handler;
};

// A whole-number constant and the instruction right behind it that takes
// it (arithmetic, or a comparison with the jump if false behind that) run
// as one, by a handler of their own that the block's table gives the
// constant's word (HandlerOfWord).
struct ConstantGroup {
  int32_t constant;  // kOpConstantInteger or kOpConstantLong
  int32_t taker;     // the instruction after the constant's operand word
  bool jumpBehind;   // a comparison, with the jump if false right after it
  void* handler;
};
// A number made a temporary for the call right behind it, which takes the
// cell as a by-reference argument: the number holds itself in the upper
// half of its own cell (MakeArgumentTemporary). The table gives the word a
// handler for the number's type, which need not look behind it.
struct ArgumentTemporary {
  int32_t typeCode;
  void* handler;
};

// The words a group reaches past its first word: a constant's operand, its
// taker and the jump; a temporary's type, the call and its argument count.
inline constexpr int32_t kGroupReach = 3;

// The handler addresses, by opcode, and the constant groups: filled at the
// loop's first run (or when a block's table is made before it).
// Every opcode goes to other (index 0 included, where any number outside
// 1..kOpcodeMax goes) except those with an entry.
void* g_dispatch[kOpcodeMax + 1];
ConstantGroup g_constantGroups[20];
size_t g_constantGroupCount;
ArgumentTemporary g_argumentTemporaries[3];

bool FillDispatchTable(void* other, std::initializer_list<DispatchEntry> entries,
                       std::initializer_list<ConstantGroup> groups,
                       std::initializer_list<ArgumentTemporary> temporaries) {
  for (void*& handler : g_dispatch) handler = other;
  for (const DispatchEntry& entry : entries) g_dispatch[entry.opcode] = entry.handler;
  if (groups.size() > std::size(g_constantGroups) || temporaries.size() != std::size(g_argumentTemporaries))
    InternalError(-1, __LINE__, __FILE__);
  for (const ConstantGroup& group : groups) g_constantGroups[g_constantGroupCount++] = group;
  std::copy(temporaries.begin(), temporaries.end(), g_argumentTemporaries);
  return true;
}

inline uint32_t DispatchIndex(int32_t opcode) {
  return static_cast<uint32_t>(opcode) <= static_cast<uint32_t>(kOpcodeMax) ? static_cast<uint32_t>(opcode) : 0;
}

// The handler of a block's word: its opcode's, or, for a constant with the
// rest of a group behind it, the group's, and for a number temporary made
// for the call behind it, its type's. (A word inside an instruction gets
// one too, never used.)
void* HandlerOfWord(const int32_t* code, int32_t wordCount, int32_t index) {
  const int32_t opcode = code[index];
  if ((opcode == kOpConstantInteger || opcode == kOpConstantLong) && index + 2 < wordCount) {
    for (size_t i = 0; i < g_constantGroupCount; ++i) {
      const ConstantGroup& group = g_constantGroups[i];
      if (group.constant == opcode && group.taker == code[index + 2] &&
          (!group.jumpBehind || (index + 3 < wordCount && code[index + 3] == kOpJumpIfFalseInteger)))
        return group.handler;
    }
  }
  if (opcode == kOpMakeTemporary && index + 3 < wordCount && code[index + 2] == kOpCallProcedure &&
      code[index + 3] > 0) {
    for (const ArgumentTemporary& temporary : g_argumentTemporaries)
      if (temporary.typeCode == (code[index + 1] & ~kTypeByRefTemp)) return temporary.handler;
  }
  return g_dispatch[DispatchIndex(opcode)];
}

// The handler entry of the word before pc (the opcode just fetched), by the
// frame's bias: the table's entries are twice as wide as the words.
inline void* const* HandlerOfWordBefore(uintptr_t bias, const int32_t* pc) {
  return reinterpret_cast<void* const*>(bias + 2 * reinterpret_cast<uintptr_t>(pc) - sizeof(void*));
}
#endif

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
// it), so that handlers and the error search see them as they are. The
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
#define TQ5_GROUP_ENTRY(T, taker, jumpBehind) {kOpConstant##T, kOp##taker##T, jumpBehind, &&group_##T##_##taker},
#define TQ5_GROUP_ENTRIES(T)                                                                        \
  TQ5_GROUP_ENTRY(T, Add, false) TQ5_GROUP_ENTRY(T, Subtract, false) TQ5_GROUP_ENTRY(T, Multiply, false) \
  TQ5_GROUP_ENTRY(T, Mod, false) TQ5_GROUP_ENTRY(T, Less, true) TQ5_GROUP_ENTRY(T, LessEqual, true)     \
  TQ5_GROUP_ENTRY(T, Greater, true) TQ5_GROUP_ENTRY(T, GreaterEqual, true)                             \
  TQ5_GROUP_ENTRY(T, Equal, true) TQ5_GROUP_ENTRY(T, NotEqual, true)
  static const bool dispatchFilled =
      FillDispatchTable(&&handle_other, {TQ5_INLINE_OPCODES(TQ5_DISPATCH_ENTRY)},
                        {TQ5_GROUP_ENTRIES(Integer) TQ5_GROUP_ENTRIES(Long)},
                        {{kTypeInteger, &&temporary_Integer}, {kTypeLong, &&temporary_Long},
                         {kTypeDouble, &&temporary_Double}});
  (void)dispatchFilled;
#undef TQ5_GROUP_ENTRIES
#undef TQ5_GROUP_ENTRY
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
#define TQ5_SAVE() (r.pc = h.pc, r.top = h.top, r.locals = h.locals, r.budget = budget)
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
    goto* *HandlerOfWordBefore(bias, h.pc);        \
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
    if (g_dispatch[DispatchIndex(opcode)] == &&handle_other) goto other_known;
    goto* g_dispatch[DispatchIndex(opcode)];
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
        CallFrame* frame = fr;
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
        CallFrame* frame = fr;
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
      // Two whole-number locals loaded for the arithmetic right behind them
      // run with it as one (bievfused_internal.h).
#define TQ5_FUSED_LOCALS(T, C, Op)                                                 \
  case kOp##Op##T:                                                                 \
    budget -= 2;                                                                   \
    hot::WholeOfLocals<C, hot::Arith::Op>(h, r);                                   \
    TQ5_NEXT_FROM_SWITCH();
#define TQ5_WHOLE_LOAD(T, C)                                                       \
  TQ5_HANDLER(kOpLoadFrame##T)                                                     \
    if (h.pc[1] == kOpLoadFrame##T && budget > 2) {                                \
      switch (h.pc[3]) {                                                           \
        TQ5_FUSED_LOCALS(T, C, Add)                                                \
        TQ5_FUSED_LOCALS(T, C, Subtract)                                           \
        TQ5_FUSED_LOCALS(T, C, Multiply)                                           \
        default:                                                                   \
          break;                                                                   \
      }                                                                            \
    }                                                                              \
    hot::Push<kType##T>(h, hot::FrameAddress(h));                                  \
    TQ5_NEXT();
      TQ5_WHOLE_LOAD(Integer, int16_t)
      TQ5_WHOLE_LOAD(Long, int32_t)
#undef TQ5_WHOLE_LOAD
#undef TQ5_FUSED_LOCALS
      TQ5_HANDLER(kOpConstantInteger) hot::PushConstant<kTypeInteger>(h); TQ5_NEXT();
      TQ5_HANDLER(kOpConstantLong) hot::PushConstant<kTypeLong>(h); TQ5_NEXT();
#if TQ5_THREADED_DISPATCH
      // The constant groups (ConstantGroup above; bievfused_internal.h),
      // which run as one while the budget has a unit for each instruction
      // and are otherwise the constant alone.
#define TQ5_CONSTANT_GROUP(T, taker, units, ...)  \
  group_##T##_##taker:                            \
    if (budget <= (units)) {                      \
      hot::PushConstant<kType##T>(h);             \
      TQ5_NEXT();                                 \
    }                                             \
    budget -= (units);                            \
    __VA_ARGS__;                                  \
    TQ5_NEXT();
#define TQ5_CONSTANT_ARITH(T, C, Op) TQ5_CONSTANT_GROUP(T, Op, 1, hot::WholeWithConstant<C, hot::Arith::Op>(h, r))
#define TQ5_CONSTANT_TEST(T, C, R) \
  TQ5_CONSTANT_GROUP(T, R, 2, hot::CompareConstantAndJumpIfFalse<C, hot::Relation::R>(h, fr->codeBase))
#define TQ5_CONSTANT_GROUPS(T, C)                                                                   \
  TQ5_CONSTANT_ARITH(T, C, Add) TQ5_CONSTANT_ARITH(T, C, Subtract) TQ5_CONSTANT_ARITH(T, C, Multiply) \
  TQ5_CONSTANT_GROUP(T, Mod, 1, hot::WholeModConstant<C>(h, r))                                     \
  TQ5_CONSTANT_TEST(T, C, Less) TQ5_CONSTANT_TEST(T, C, LessEqual) TQ5_CONSTANT_TEST(T, C, Greater) \
  TQ5_CONSTANT_TEST(T, C, GreaterEqual) TQ5_CONSTANT_TEST(T, C, Equal) TQ5_CONSTANT_TEST(T, C, NotEqual)
      TQ5_CONSTANT_GROUPS(Integer, int16_t)
      TQ5_CONSTANT_GROUPS(Long, int32_t)
#undef TQ5_CONSTANT_GROUPS
#undef TQ5_CONSTANT_TEST
#undef TQ5_CONSTANT_ARITH
#undef TQ5_CONSTANT_GROUP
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
      // A comparison whose result a jump if false takes at once runs with
      // the jump as one (bievfused_internal.h).
#define TQ5_COMPARE(op, C, R)                                                                        \
  TQ5_HANDLER(op)                                                                                    \
    if (h.pc[0] == kOpJumpIfFalseInteger && budget > 1) {                                            \
      --budget;                                                                                      \
      hot::CompareAndJumpIfFalse<C, hot::Relation::R>(h, fr->codeBase);                              \
      TQ5_NEXT();                                                                                    \
    }                                                                                                \
    hot::Compare<C, hot::Relation::R>(h);                                                            \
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
      // Arithmetic whose result a store into a local takes at once runs
      // with the store as one (bievfused_internal.h).
#define TQ5_ARITH(T, C, Op)                                                                          \
  TQ5_HANDLER(kOp##Op##T)                                                                            \
    if (h.pc[0] == kOpStoreFrame##T && budget > 1) {                                                 \
      --budget;                                                                                      \
      hot::WholeIntoFrame<C, hot::Arith::Op>(h, r);                                                  \
      TQ5_NEXT();                                                                                    \
    }                                                                                                \
    hot::Whole<C, hot::Arith::Op>(h, r);                                                             \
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
#if !TQ5_THREADED_DISPATCH
      default:
#endif
      handle_other:
#if TQ5_THREADED_DISPATCH
        opcode = h.pc[-1];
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

bool PrepareDispatch(CodeBlock* code) {
#if TQ5_THREADED_DISPATCH
  if (!code->code) return true;
  std::atomic_ref<void*> table(code->dispatchWords);
  if (table.load(std::memory_order_acquire)) return true;
  RunInstructions(nullptr);
  // A cache of the block's, as its call plans are: from the C heap, not
  // the engine's allocator, whose live blocks count a program's values.
  const size_t count = code->wordCount > 0 ? static_cast<size_t>(code->wordCount) : 1;
  auto* words = static_cast<void**>(std::malloc(count * sizeof(void*)));
  if (!words) return false;
  for (int32_t i = 0; i < code->wordCount; ++i) words[i] = HandlerOfWord(code->code, code->wordCount, i);
  // Two states may start the block at once: the first table stays.
  void* none = nullptr;
  if (!table.compare_exchange_strong(none, words, std::memory_order_acq_rel)) std::free(words);
#else
  (void)code;
#endif
  return true;
}

uintptr_t DispatchBias(CodeBlock* code) {
  if (!code || !code->code) return 0;
  if (!PrepareDispatch(code)) RaiseError(kInsufficientMemory);
  return KnownDispatchBias(code);
}

void RefreshDispatchWord(CodeBlock* code, int32_t index) {
#if TQ5_THREADED_DISPATCH
  if (!code->dispatchWords) return;
  // The word, and the words before it whose group it may be part of.
  auto* words = static_cast<void**>(code->dispatchWords);
  for (int32_t at = index > kGroupReach ? index - kGroupReach : 0; at <= index; ++at)
    words[at] = HandlerOfWord(code->code, code->wordCount, at);
#else
  (void)code;
  (void)index;
#endif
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
