#pragma once
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <new>

#include "interpreter/bientryroad.h"
#include "interpreter/bievdispatch_internal.h"
#include "interpreter/bievsupport.h"
#include "interpreter/biframestack.h"
#include "interpreter/bithread.h"
#include "symbols/bisym_objects.h"
#include "symbols/bivalue.h"
#include "symbols/codeblock.h"
#include "symbols/opcodes.h"
#include "values/bistringvalue.h"

// The short road of calls and returns (bientryroad.h), inline: the
// evaluation loop runs them for every call instruction and every return of
// a plain procedure, and a function call of their own would cost as much
// as a good part of their work.

// Takes the bottom or general result of a frame (bievreturn.cpp).
bool TakeResult(ThreadState* state, const CallFrame* frame, ValueCell* result);

// The common widths copied by constant-size moves (a call of memcpy
// otherwise, for every argument of every call).
[[gnu::always_inline]] inline void CopyParameterBytes(uint8_t* slot, const ValueCell* cell, int64_t size) {
  switch (size) {
    case 2: std::memcpy(slot, cell, 2); break;
    case 4: std::memcpy(slot, cell, 4); break;
    case 8: std::memcpy(slot, cell, 8); break;
    default: std::memcpy(slot, cell, static_cast<size_t>(size));
  }
}

// Moves the arguments into the locals: the top argument is the first
// parameter. A String by value becomes the callee's own text.
[[gnu::always_inline]] inline void CopyParameters(BiSymbol* procedure, const ValueCell* firstArgument,
                                                  uint8_t* locals) {
  int32_t index = 0;
  for (BiSymbol* p = procedure->kindWords.procedure.parameters; p; p = p->sibling, ++index) {
    const ValueCell* cell = firstArgument - index;
    uint8_t* slot = locals + p->kindWords.variable.offset;
    if (p->flags & kFlagByRef) {
      std::memcpy(slot, &cell->address, sizeof(void*));
    } else if (p->typeCode == kTypeString) {
      BiString text = cell->string;
      if (text.length & BiStringTemporary)
        text.length &= BiStringLengthMask;
      else
        text = CopyString(text.text, text.length & BiStringLengthMask);
      std::memcpy(slot, &text, sizeof text);
    } else {
      CopyParameterBytes(slot, cell, p->size);
    }
  }
}

// The same for one or more parameters all by reference, in slots 8 bytes
// apart from the first: each takes its argument's address.
[[gnu::always_inline]] inline void CopyReferences(const ValueCell* argument, uint8_t* slot, int32_t count) {
  // The first before any loop: most such procedures take one or two.
  std::memcpy(slot, &argument->address, sizeof(void*));
  for (int32_t index = 1; index < count; ++index)
    std::memcpy(slot + index * sizeof(void*), &argument[-index].address, sizeof(void*));
}

// A frame entered by the short road: every field written once, in place of
// a clearing of the whole record followed by the fields a call sets. Left
// out: the number temporaries, as for any new frame; the error handler's
// fields, made when first written (kErrorFieldsPending); the type the
// caller expects, which is the procedure's own (ExpectedResultType); and
// the call depth, which the frame's own calls write before it is read.
[[gnu::always_inline]] inline CallFrame* StartShortFrame(const CarvedFrame& carved, CallFrame* caller,
                                                         BiSymbol* procedure, const CodeBlock* code,
                                                         int32_t argumentCount, uint32_t depth,
                                                         uint8_t road) {
  static_assert(offsetof(CallFrame, onErrorMode) == 104 && offsetof(CallFrame, numberTemporaries) == 160,
                "every field of a frame is written below or left out above");
  auto* frame = std::launder(reinterpret_cast<CallFrame*>(carved.at));
  int32_t* const start = code->code;
  const uintptr_t dispatchBias = KnownDispatchBias(code);
  frame->caller = caller;
  frame->procedure = procedure;
  frame->codeBase = start;
  // The statement and return positions are written before they are read
  // (by a call out and the error search); the position an abandoned frame's
  // values are freed from may be read at any time.
  frame->currentPc = start;
  frame->codeWords = code->wordCount;
  frame->argumentCount = argumentCount;
  // Err, Erl and the line label lie side by side, as in the caller, and
  // the depth after them, written again at once: one 16-byte move.
  static_assert(offsetof(CallFrame, erl) == offsetof(CallFrame, err) + 4 &&
                offsetof(CallFrame, lineLabel) == offsetof(CallFrame, err) + 8 &&
                offsetof(CallFrame, frameDepth) == offsetof(CallFrame, err) + 12);
  std::memcpy(&frame->err, &caller->err, 16);
  frame->frameDepth = depth;
  frame->entryDepth = depth;
  frame->locals = carved.locals;
  frame->chunk = carved.chunk;
  frame->dispatchBias = dispatchBias;
  // The fields a new frame starts at zero lie side by side: the compiler
  // joins these into a few wide stores.
  frame->temporaries = nullptr;
  frame->writeBacks = nullptr;
  frame->pendingTemporaries = 0;
  // The flags, the road and the count of number temporaries in one store
  // (they lie side by side: bithread.h).
  const uint64_t flagsAndCount = uint64_t{static_cast<uint8_t>(road | kErrorFieldsPending)} << 24;
  static_assert((kRoadNumberResult & (kErrorFieldsPending | kCallerInOtherModule | kRoadShortClearing)) == 0);
  std::memcpy(&frame->inHandler, &flagsAndCount, sizeof flagsAndCount);
  return frame;
}

// The procedure a call instruction names (operands at its operand words),
// or NULL when it names none or one that takes another number of
// arguments: found in the block's table after the first look-up
// (bievdispatch_internal.h).
[[gnu::always_inline]] inline BiSymbol* CallTarget(uintptr_t bias, const int32_t* operands) {
#if TQ5_THREADED_DISPATCH
  void** entries = dispatch::OperandEntries(bias, operands);
  if (entries[1] == dispatch::ChangesStamp()) [[likely]] {
    auto* procedure = static_cast<BiSymbol*>(entries[0]);
    // Only a procedure found is kept with the stamp.
    if (!procedure) __builtin_unreachable();
    return procedure;
  }
  return dispatch::LookUpCallTarget(entries, operands);
#else
  (void)bias;
  BiSymbol* procedure = ObjectSymbol(operands[1]);
  return procedure && procedure->kind == kSymbolProcedure &&
                 operands[0] == procedure->kindWords.procedure.parameterCount
             ? procedure
             : nullptr;
#endif
}

// The short road of a call instruction (pc at its operands) to a procedure
// whose road is short: enters it as EnterProcedure would and returns true;
// false, with nothing changed, when the general road must take the call.
[[gnu::always_inline]] inline bool EnterByShortRoad(ThreadState* state, CallFrame** current, int32_t** pc, ValueCell** top,
                                                    uint8_t** locals, uintptr_t* bias) {
  // The call that starts a state runs outside any frame and block table.
  if (!*bias) return false;
  BiSymbol* procedure = CallTarget(*bias, *pc);
  if (!procedure) return false;
  CodeBlock* code = procedure->kindWords.procedure.code;
  if (!code) return false;
  // A short road implies the block's handler table and its header (a
  // mark comes only with a short road).
  if (code->entryRoad < kRoadShort) [[unlikely]] {
    if (ProcedureEntryRoad(procedure, code) == kRoadGeneral) return false;
  }
  CallFrame* caller = *current;
  const int32_t argumentCount = (*pc)[0];
  // A running loop has a value stack: its top points into it.
  const auto depth = static_cast<uint32_t>(*top - state->stackBase);
  // Step breaks in the caller and any shortage take the general road,
  // which reports (as it does a count that does not match: CallTarget).
  if ((caller->procedure->classFlags & kClassStepBreaks) || state->frameCount >= kMaxFrames ||
      static_cast<uint32_t>(argumentCount) > depth ||
      static_cast<uint64_t>(depth) + static_cast<uint32_t>(code->stackDepth) >= kValueStackLimit)
    return false;
  const CarvedFrame carved = CarveFrameRoom(state, code->frameRoom);
  if (!carved.at) return false;
  // Where the caller stands (its statement position is read only while it
  // runs a handler, and the error search that starts one writes it first).
  caller->currentPc = *pc;
  *pc += 2;
  state->stackTop = *top;
  ++state->frameCount;
  caller->returnPc = *pc;
  caller->depthAtCall = depth;
  // The road (with its mark) is read again rather than kept across the
  // checks: a register is scarcer here than a load. The argument count is
  // the parameter count (CallTarget).
  CallFrame* frame = StartShortFrame(carved, caller, procedure, code,
                                     argumentCount, depth,
                                     code->entryRoad);
  SetCurrentFrame(frame);
  state->frame = frame;
  if (procedure->module != caller->procedure->module) [[unlikely]] {
    MakeModuleCurrent(procedure->module);
    frame->entryRoad |= kCallerInOtherModule;
  }
  if (const int32_t run = code->referenceRun)
    CopyReferences(*top - 1, carved.locals + (run - 1), argumentCount);
  else
    CopyParameters(procedure, *top - 1, carved.locals);
  *locals = carved.locals;
  *current = frame;
  *bias = frame->dispatchBias;
  *pc = frame->codeBase + 3;
  return true;
}

// The return of a frame entered by the short road while no step breaks are
// planted and nothing is pending (no handler running, no temporaries, no
// write-backs): as ReturnFromProcedure; false, with nothing changed, when
// the general return must run. saveRegisters writes the loop's registers
// back before a result is taken or locals cleared, either of which may raise.
template <typename SaveRegisters>
[[gnu::always_inline]] inline bool ReturnByShortRoad(ThreadState* state, CallFrame** current, int32_t** pc, uint8_t** locals,
                                                     ValueCell** top, uintptr_t* bias, SaveRegisters&& saveRegisters) {
  CallFrame* frame = *current;
  CallFrame* caller = frame->caller;
  BiSymbol* procedure = frame->procedure;
  // The road, a running handler and a borrowed frame, side by side, in one
  // test: no handler, not borrowed, a short road (a frame entered from
  // outside came by the general road, as did the callee of a general call,
  // the only call that leaves records pending on its caller) and a caller
  // of the same module; the marks of a number result and of pending error
  // fields may be there or not.
  static_assert(kRoadShortClearing == (kRoadShort | 1));
  constexpr uint32_t kEither = 1 | kRoadNumberResult | kErrorFieldsPending;
  uint32_t roadAndState;
  std::memcpy(&roadAndState, &frame->inHandler, sizeof roadAndState);
  if ((roadAndState | kEither << 24) != (kRoadShortClearing | kEither) << 24 ||
      (reinterpret_cast<uintptr_t>(frame->temporaries) | reinterpret_cast<uintptr_t>(frame->writeBacks)) ||
      (procedure->classFlags & kClassStepBreaks))
    return false;
  // The caller's stack as it was at the call, its arguments gone.
  ValueCell* const cut = state->stackBase + caller->depthAtCall;
  const auto popArguments = [&] { *top = (*top > cut ? cut : *top) - frame->argumentCount; };
  // A number result goes straight from its slot to the caller's stack:
  // with no locals to clear, nothing that may raise runs.
  constexpr uint32_t kClearing = kRoadShortClearing & ~kRoadShort;
  const uint32_t marks = roadAndState >> 24;
  uint8_t* const resultSlot = frame->locals + procedure->kindWords.procedure.resultOffset;
  if ((marks & (kRoadNumberResult | kClearing)) == kRoadNumberResult) [[likely]] {
    popArguments();
    std::memcpy((*top)++, resultSlot, 8);
  } else {
    saveRegisters();
    ValueCell result;
    bool hasResult = true;
    if (marks & kRoadNumberResult)
      std::memcpy(&result, resultSlot, 8);
    else
      hasResult = TakeResult(state, frame, &result);
    popArguments();
    if (hasResult) *(*top)++ = result;
    if (marks & kClearing) ClearFrameLocals(procedure, frame->locals);
  }
  // Err and Erl go back to the caller (side by side: StartShortFrame).
  std::memcpy(&caller->err, &frame->err, 8);
  SetCurrentFrame(caller);
  state->frame = caller;
  --state->frameCount;
  PopFrame(state, frame);
  *locals = caller->locals;
  *current = caller;
  *bias = caller->dispatchBias;
  *pc = caller->returnPc;
  return true;
}
