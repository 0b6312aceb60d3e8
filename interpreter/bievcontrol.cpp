#include <cstring>

#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "interpreter/bievprim_internal.h"
#include "interpreter/bievsupport.h"
#include "symbols/bisym_objects.h"
#include "symbols/bitypes.h"
#include "symbols/bivalue.h"
#include "symbols/opcodes.h"

// GoSub records, On GoTo and On GoSub, ReDim and Erase, the end of an
// expression procedure, and the handlers of the instructions the loop does
// not run itself.

namespace {

constexpr int32_t kGoSubCells = 2;
constexpr int32_t kMaxOnIndex = 255;
constexpr int32_t kGoSubMarker = 16;

InstructionHandler g_handlers[kOpcodeMax + 1] = {};

// The On index popped from the stack, 0 to 255 (else error 5).
int32_t PopOnIndex(EvalRegisters& r) {
  int32_t index = (--r.top)->integer;
  if (index < 0 || index > kMaxOnIndex) RaiseError(kInvalidArgument);
  return index;
}

bool InCode(const CallFrame* frame, const int32_t* word) {
  auto at = reinterpret_cast<uintptr_t>(word);
  auto begin = reinterpret_cast<uintptr_t>(frame->codeBase);
  return at >= begin && at < begin + static_cast<uintptr_t>(frame->codeWords) * sizeof(int32_t);
}

}  // namespace

void SetInstructionHandler(int32_t opcode, InstructionHandler handler) {
  if (opcode < 1 || opcode > kOpcodeMax) InternalError(-1, __LINE__, __FILE__);
  g_handlers[opcode] = handler;
}

bool RunOtherInstruction(EvalRegisters& r) {
  InstructionHandler handler = r.opcode >= 1 && r.opcode <= kOpcodeMax ? g_handlers[r.opcode]
                                                                        : nullptr;
  if (!handler) RaiseError(kInternalError);
  return handler(r);
}

void PushGoSub(EvalRegisters& r, CallFrame* frame, int32_t* marker) {
  CodeBlock* code = ProcedureCode(frame->procedure);
  uint64_t need = StackDepth(r.state, r.top) + kGoSubCells + (code ? code->stackDepth : 0);
  if (need >= kValueStackLimit) RaiseError(kStackSpace);
  r.top->integer = static_cast<int16_t>(frame->frameDepth);
  (++r.top)->address = marker;
  ++r.top;
  frame->frameDepth = StackDepth(r.state, r.top);
}

// The GoSub record lies right below the frame's chain word; a record that
// is not there, or whose return point is not a marker of this code, is a
// Return without GoSub.
void RunGoSubReturn(EvalRegisters& r) {
  CallFrame* frame = CurrentFrame();
  uint32_t depth = frame->frameDepth;
  if (depth < frame->entryDepth + kGoSubCells || depth > StackDepth(r.state, r.top))
    RaiseError(kNoGoSub);
  ValueCell* record = r.state->stackBase + (depth - kGoSubCells);
  auto* marker = static_cast<int32_t*>(record[1].address);
  int32_t chain = record[0].integer;
  if (!InCode(frame, marker) || *marker != kGoSubMarker || chain < 0 ||
      static_cast<uint32_t>(chain) > depth - kGoSubCells)
    RaiseError(kNoGoSub);
  frame->frameDepth = static_cast<uint32_t>(chain);
  r.top = record;
  r.pc = marker + 1;
}

void RunOnGoSub(EvalRegisters& r) {
  CallFrame* frame = CurrentFrame();
  int32_t count = r.pc[0];
  int32_t* labels = r.pc + 1;
  int32_t* marker = labels + count;
  r.pc = marker + 1;
  int32_t index = PopOnIndex(r);
  if (index >= 1 && index <= count) {
    PushGoSub(r, frame, marker);
    r.pc = frame->codeBase + labels[index - 1];
  }
  frame->frameDepth = StackDepth(r.state, r.top);
}

void RunOnGoTo(EvalRegisters& r) {
  CallFrame* frame = CurrentFrame();
  int32_t count = r.pc[0];
  int32_t* labels = r.pc + 1;
  r.pc = labels + count;
  int32_t index = PopOnIndex(r);
  if (index >= 1 && index <= count) r.pc = frame->codeBase + labels[index - 1];
}

// Whether a by-reference parameter of a running procedure points into the
// array's data (an element, or a member of one, passed by reference): the
// data may then be neither moved nor freed.
bool DataPassedByReference(const ArrayDescriptor* descriptor) {
  if (!descriptor->data) return false;
  auto begin = reinterpret_cast<uintptr_t>(descriptor->data);
  uintptr_t end = begin + descriptor->dataSize;
  for (ThreadState* state = CurrentThreadState(); state; state = state->previous) {
    CallFrame* frame = state == CurrentThreadState() ? CurrentFrame() : state->frame;
    for (; frame; frame = frame->caller) {
      const BiSymbol* procedure = frame->procedure;
      if (!frame->locals || !procedure || procedure->kind != kSymbolProcedure) continue;
      for (const BiSymbol* p = procedure->kindWords.procedure.parameters; p; p = p->sibling) {
        if (!(p->flags & kFlagByRef)) continue;
        uintptr_t address;
        std::memcpy(&address, frame->locals + p->kindWords.variable.offset, sizeof address);
        if (address >= begin && address < end) return true;
      }
    }
  }
  return false;
}

void RunReDim(EvalRegisters& r) {
  BiSymbol* array = ObjectSymbol(r.pc[0]);
  bool preserve = r.pc[1] != 0;
  int32_t elementSize = r.pc[2];
  int32_t dimensions = r.pc[3];
  r.pc += 4;
  if (!array || dimensions < 0 ||
      StackDepth(r.state, r.top) < 1 + 2 * static_cast<uint64_t>(dimensions))
    RaiseError(kInternalError);
  auto* descriptor = static_cast<ArrayDescriptor*>((--r.top)->address);
  if (descriptor->flags & (ArrayFlagRegistryConstantData | ArrayFlagBorrowedStorage))
    RaiseError(kOutsideArray);
  if (DataPassedByReference(descriptor)) RaiseError(kDefinitionDuplicate);
  ReDimArray(array, descriptor, preserve, elementSize, dimensions, &r.top);
}

// The elements are cleared as the array symbol's value; a dynamic array
// also loses its data and bounds, unless an element is passed by reference.
void RunErase(EvalRegisters& r) {
  BiSymbol* array = ObjectSymbol(r.pc[0]);
  bool dynamic = r.pc[1] != 0;
  r.pc += 2;
  void* value = (--r.top)->address;
  if (!array || !value) RaiseError(kInternalError);
  bool freesData = dynamic && HeldByDescriptor(array);
  if (freesData && DataPassedByReference(static_cast<ArrayDescriptor*>(value)))
    RaiseError(kDefinitionDuplicate);
  ClearValue(array, value, array);
  if (freesData) {
    auto* descriptor = static_cast<ArrayDescriptor*>(value);
    FreeArrayData(descriptor);
    ZuFree(descriptor->bounds);
    *descriptor = {};
  }
}

// The value on top goes to the state's result location; the run finishes
// with its pc left at this instruction.
void RunEndExpression(EvalRegisters& r) {
  int32_t size = r.pc[0];
  int32_t type = r.pc[1];
  r.pc += 2;
  ValueCell* value = --r.top;
  void* location = r.state->resultLocation;
  if (size < 0 || static_cast<size_t>(size) > sizeof(ValueCell)) RaiseError(kInternalError);
  if (!location || size == 0) {
    DiscardCell(value, type);
  } else if (type == kTypeAddress) {
    void* word = value->address ? *static_cast<void**>(value->address) : nullptr;
    std::memcpy(location, &word, sizeof word);
  } else if (type == kTypeCString && (!value->cString || !value->cString[0])) {
    auto* own = static_cast<char*>(ZuMalloc(1));
    if (own) own[0] = '\0';
    std::memcpy(location, &own, sizeof own);
  } else {
    std::memcpy(location, value, static_cast<size_t>(size));
  }
  if (r.state->stepOverFrame == CurrentFrame()) r.state->stepOverFrame = nullptr;
  r.pc -= 3;
  r.result = kRunFinished;
}
