#include <cstring>

#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "interpreter/bievcall.h"
#include "interpreter/bientryroad.h"
#include "interpreter/biframestack.h"
#include "interpreter/bievprim.h"
#include "interpreter/bievservices.h"
#include "interpreter/bievshortroad_internal.h"
#include "interpreter/bievsupport.h"
#include "symbols/biobjectref.h"
#include "symbols/bitypes.h"
#include "symbols/bivalue.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"

namespace {

// Bytes a value of a type takes at the start of a cell; 0 for a type that
// has no cell form here.
size_t CellBytes(int32_t typeCode) {
  if (typeCode == kTypeInt32) return sizeof(int32_t);
  return static_cast<size_t>(BuiltinTypeLayout(typeCode).size);
}

void ConvertValue(ValueCell* cell, int32_t from, int32_t to) {
  VARIANT value;
  ValueToVariant(&value, cell, from);
  VariantToValue(cell, &value, to);
}

// The address of the function result in the frame's locals, `size` bytes.
uint8_t* ResultSlot(const CallFrame* frame, size_t size) {
  const ProcedureWords& words = frame->procedure->kindWords.procedure;
  if (!frame->locals || words.resultOffset < 0 ||
      static_cast<uint64_t>(words.resultOffset) + size > static_cast<uint64_t>(words.frameSize))
    RaiseError(kInternalError);
  return frame->locals + words.resultOffset;
}

// A user-Type result goes, deep-copied, into the block the caller's cell
// holds, or for the bottom frame into the state's result location. The
// clearing of the locals passes over the result slot, so its Strings,
// Variants and arrays are released here.
bool TakeUserTypeResult(ThreadState* state, const CallFrame* frame, ValueCell* result) {
  if (ExpectedResultType(frame) != kTypeUserType) RaiseError(kTypeMismatch);
  BiSymbol* type = frame->procedure->typeSymbol;
  size_t size = type && type->size > 0 ? static_cast<size_t>(type->size) : 0;
  uint8_t* slot = ResultSlot(frame, size);
  bool passedOn = frame->caller != nullptr;
  if (passedOn) {
    std::memcpy(result, state->stackBase + frame->caller->depthAtCall, sizeof *result);
    UserTypeCell cell;
    std::memcpy(&cell, result, sizeof cell);
    AssignUserType(cell.block, slot, type);
  } else if (state->resultLocation && size > 0) {
    std::memcpy(state->resultLocation, slot, size);
    CopyValue(type, state->resultLocation);
  }
  if (size > 0) ClearValue(type, slot, type);
  return passedOn;
}

}  // namespace

// Takes the function result out of the locals (the slot left empty),
// converted to the type the caller expects; false when nothing is passed on.
bool TakeResult(ThreadState* state, const CallFrame* frame, ValueCell* result) {
  int32_t type = frame->procedure->typeCode;
  const int32_t expectedType = ExpectedResultType(frame);
  int32_t expected = expectedType == kTypeCString ? kTypeString : expectedType;
  if (type == kTypeNone) {
    if (expected != kTypeNone && expected != kTypeUserType) RaiseError(kTypeMismatch);
    return false;
  }
  if (type == kTypeUserType) return TakeUserTypeResult(state, frame, result);
  size_t size = CellBytes(type);
  if (size == 0) RaiseError(kTypeMismatch);
  uint8_t* slot = ResultSlot(frame, size);
  *result = {};
  std::memcpy(result, slot, size);
  std::memset(slot, 0, size);
  // The object a constructor made is whole from now on: its base parts
  // count their uses in it.
  if (type == kTypeObject && IsCreationProcedure(frame->procedure)) JoinBaseParts(result->object);
  if (type == kTypeString) {
    // A result never assigned has no text yet: the empty String.
    if (!result->string.text) result->string.text = SharedEmptyText();
    result->string.length |= BiStringTemporary;
  }
  if (expected == kTypeNone) {
    DiscardCell(result, type);
    return false;
  }
  if (expected != type) ConvertValue(result, type, expected);
  return true;
}

namespace {

// The bottom procedure's value goes to the state's result location; an
// expected _CString gets its own text, a block of one NUL when empty.
void StoreRunResult(ThreadState* state, int32_t expected, ValueCell* result) {
  if (!state->resultLocation) {
    DiscardCell(result, expected == kTypeCString ? kTypeString : expected);
    return;
  }
  if (expected == kTypeCString) {
    char* text = result->string.text;
    if ((result->string.length & BiStringLengthMask) == 0) {
      text = static_cast<char*>(ZuMalloc(1));
      if (text) text[0] = '\0';
    }
    std::memcpy(state->resultLocation, &text, sizeof text);
    return;
  }
  std::memcpy(state->resultLocation, result, CellBytes(expected));
}

void PlantCallerSteps(ThreadState* state, CallFrame* frame, CallFrame* caller, int32_t mode) {
  bool stepOver = mode == kModeStepOver &&
                  (frame == state->stepOverFrame || caller == state->stepOverFrame);
  if (stepOver) state->stepOverFrame = caller;
  if (mode == kModeStepInto || stepOver) PlantStepBreaks(caller->procedure, false);
}

}  // namespace

int32_t* ReturnFromProcedure(ThreadState* state, uint8_t** locals, ValueCell** top, int32_t mode) {
  CallFrame* frame = CurrentFrame();
  BiSymbol* procedure = frame->procedure;
  RemoveStepBreaksIfStepping(procedure);
  if (frame->inHandler) RaiseError(kNoResume);
  if (frame->boundary) RaiseError(kInternalError);
  ValueCell result;
  bool hasResult = TakeResult(state, frame, &result);
  if (frame->locals) {
    ClearFrameLocals(procedure, frame->locals);
    if (!frame->chunk) ZuFree(frame->locals);
    frame->locals = nullptr;
  }

  CallFrame* caller = frame->caller;
  if (!caller) {
    if (hasResult) StoreRunResult(state, ExpectedResultType(frame), &result);
    FreeFrame(state, frame);
    FreeValueStack(state);
    state->frame = nullptr;
    SetCurrentFrame(nullptr);
    *locals = nullptr;
    return nullptr;
  }
  caller->temporaries = FreeFirstTemporaries(caller->temporaries, caller->pendingTemporaries);
  caller->pendingTemporaries = 0;
  caller->err = frame->err;
  caller->erl = frame->erl;
  PlantCallerSteps(state, frame, caller, mode);
  SetCurrentFrame(caller);
  state->frame = caller;
  MakeModuleCurrent(caller->procedure->module);
  ValueCell* cut = state->stackBase + caller->depthAtCall;
  if (*top > cut) *top = cut;
  *top -= frame->argumentCount;
  FreeFrame(state, frame);
  if (hasResult) *(*top)++ = result;
  *locals = caller->locals;
  return caller->returnPc;
}
