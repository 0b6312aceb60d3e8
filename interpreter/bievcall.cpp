#include "interpreter/bievcall.h"

#include <cstring>

#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "interpreter/bievobject.h"
#include "interpreter/bievprim.h"
#include "interpreter/bievservices.h"
#include "interpreter/bievsupport.h"
#include "interpreter/bientryroad.h"
#include "interpreter/bievshortroad_internal.h"
#include "interpreter/biframestack.h"
#include "symbols/biclass.h"
#include "symbols/biclassmember.h"
#include "symbols/biobjectref.h"
#include "symbols/bisym_objects.h"
#include "symbols/opcodes.h"
#include "values/bistringvalue.h"

BiSymbol* PropertyAccessor(const BiSymbol* property, int32_t selector) {
  const PropertyWords& words = property->kindWords.property;
  switch (selector) {
    case 0: return words.getAccessor;
    case 1: return words.letAccessor;
    case 2: return words.setAccessor;
    default: return nullptr;
  }
}

bool IsCreationProcedure(const BiSymbol* procedure) {
  const BiSymbol* owner = procedure->parent;
  return IsClassSymbol(owner) && owner->kindWords.type.constructor == procedure;
}

namespace {

struct Callee {
  BiSymbol* procedure;
  int32_t argumentCount;
  int32_t resultType;
};

// A class's method runs as the member of the same name of the object's own
// class. The object may be the base part of a derived object (a base-class
// variable holds that part): the derived object's member then runs, with
// the part of the derived object that declares it as its object.
BiSymbol* LateBound(BiSymbol* procedure, ValueCell* object) {
  if (!IsClassSymbol(procedure->parent) || IsCreationProcedure(procedure)) return procedure;
  ObjectRef* ref = object->object;
  ObjectRef* whole = MostDerivedObjectRef(ref);
  if (!whole || !whole->classDeclaration || whole->classDeclaration == procedure->parent)
    return procedure;
  BiSymbol* declaringClass = nullptr;
  BiSymbol* member = FindMember(whole->classDeclaration, procedure->name, true, false, &declaringClass);
  if (!member || member->kind != kSymbolProcedure || member == procedure) return procedure;
  ObjectRef* part = FindObjectPart(whole, declaringClass);
  if (!part) return procedure;
  if (part != ref) {
    ObjectRefAddUse(part);
    object->object = part;
    DropUseAtStatementEnd(ref);
  }
  return member;
}

// Reads argument count, object number and a property's accessor selector;
// the arguments must be on the stack.
Callee ReadCallOperands(int32_t** pc, ValueCell* top, uint32_t depth) {
  Callee callee{ObjectSymbol((*pc)[1]), (*pc)[0], 0};
  *pc += 2;
  if (!callee.procedure || callee.argumentCount < 0 ||
      static_cast<uint32_t>(callee.argumentCount) > depth)
    RaiseError(kInternalError);
  callee.resultType = callee.procedure->typeCode;
  if (callee.procedure->kind == kSymbolProperty) {
    int32_t selector = *(*pc)++;
    callee.procedure = PropertyAccessor(callee.procedure, selector);
    if (selector != 0) callee.resultType = kTypeNone;
    if (!callee.procedure) RaiseError(kNoEntryPoint);
  } else if (callee.argumentCount > 0) {
    callee.procedure = LateBound(callee.procedure, top - 1);
  }
  return callee;
}

// Code that starts with this procedure's header (or a breakpoint over it).
bool HasOwnHeader(const BiSymbol* procedure, const CodeBlock* code) {
  if (!code->code || code->wordCount < 3) return false;
  int32_t opcode = code->code[0];
  bool header = opcode == kOpProcedureEntry ||
                (opcode >= kOpBreakpoint && opcode <= kOpStepBreak);
  return header && code->code[2] == procedure->objectNumber;
}

bool SlotFits(int64_t offset, int64_t size, int64_t frameSize) {
  return offset >= 0 && size >= 0 && offset + size <= frameSize;
}

// Every parameter's slot must lie in the frame, and an argument object must
// be of a class its parameter takes (else 13).
void CheckParameters(const BiSymbol* procedure, const ValueCell* firstArgument) {
  if (procedure->kind != kSymbolProcedure) return;
  int64_t frameSize = procedure->kindWords.procedure.frameSize;
  int32_t index = 0;
  for (BiSymbol* p = procedure->kindWords.procedure.parameters; p; p = p->sibling, ++index) {
    const ValueCell* cell = firstArgument - index;
    bool byReference = p->flags & kFlagByRef;
    int64_t size = byReference ? static_cast<int64_t>(sizeof(void*)) : p->size;
    if (!SlotFits(p->kindWords.variable.offset, size, frameSize) ||
        static_cast<size_t>(size) > sizeof(ValueCell))
      RaiseError(kInternalError);
    if (p->typeCode != kTypeObject) continue;
    const ObjectRef* object = cell->object;
    if (byReference) object = cell->address ? *static_cast<ObjectRef* const*>(cell->address) : nullptr;
    if (object && !IsClassCompatible(object->classDeclaration, p->typeSymbol))
      RaiseError(kTypeMismatch);
  }
}

// A call that fails before its callee takes its arguments lets go of what
// CopyParameters would have moved into the callee's frame: a temporary
// String, a Variant or an object's use passed by value.
void LetGoOfArguments(const BiSymbol* procedure, ValueCell* firstArgument) {
  if (procedure->kind != kSymbolProcedure) return;
  int32_t index = 0;
  for (BiSymbol* p = procedure->kindWords.procedure.parameters; p; p = p->sibling, ++index) {
    ValueCell* cell = firstArgument - index;
    if (p->flags & kFlagByRef) continue;
    switch (p->typeCode) {
      case kTypeString:
      case kTypeVariant: DiscardCell(cell, p->typeCode); break;
      case kTypeObject:
        if (cell->object) DropHeldObjectUse(cell->object);
        break;
      default: continue;
    }
    *cell = {};
  }
}

int32_t ParameterCount(const BiSymbol* procedure) {
  int32_t count = 0;
  for (BiSymbol* p = procedure->kindWords.procedure.parameters; p; p = p->sibling) ++count;
  return count;
}

// The block a user-Type function returns its value in: pushed above the
// arguments and owned by the caller's temporaries.
void PushResultBlock(CallFrame* owner, BiSymbol* type, ValueCell** top) {
  void* block = ZuCalloc(1, type && type->size > 0 ? type->size : 1);
  if (!block) RaiseError(kInsufficientMemory);
  TemporaryRecord* record = AddTemporary(&owner->temporaries, kTypeUserType);
  UserTypeCell cell{block, type};
  std::memcpy(&record->value, &cell, sizeof cell);
  std::memcpy((*top)++, &cell, sizeof cell);
}

}  // namespace

int32_t* EnterProcedure(ThreadState* state, int32_t* pc, ValueCell** top, uint8_t** locals,
                        BiSymbol* explicitProcedure, int32_t explicitResultType, int32_t mode) {
  CallFrame* caller = CurrentFrame();
  if (caller) {
    caller->currentPc = pc;
    if (!caller->inHandler) caller->statementPc = pc;
    RemoveStepBreaksIfStepping(caller->procedure);
  }
  uint32_t depth = StackDepth(state, *top);
  Callee callee = explicitProcedure
                      ? Callee{explicitProcedure, ParameterCount(explicitProcedure),
                               explicitResultType}
                      : ReadCallOperands(&pc, *top, depth);
  BiSymbol* procedure = callee.procedure;
  if (callee.argumentCount < ParameterCount(procedure) ||
      static_cast<uint32_t>(callee.argumentCount) > depth)
    RaiseError(kInternalError);
  ValueCell* firstArgument = *top - 1;
  // The top a destructor's nested run starts above, should letting go of
  // an argument run one.
  state->stackTop = *top;
  CodeBlock* code = nullptr;
  uintptr_t dispatchBias = 0;
  int64_t frameSize = 0;
  CallFrame* frame = nullptr;
  try {
    if (state->frameCount >= kMaxFrames) RaiseError(kStackSpace);
    code = ProcedureCode(procedure);
    if (!code) RaiseError(kNoEntryPoint);
    if (!HasOwnHeader(procedure, code)) RaiseError(kInternalError);
    CheckParameters(procedure, firstArgument);
    bool userTypeResult = procedure->typeCode == kTypeUserType && caller;
    dispatchBias = DispatchBias(code);
    GrowValueStack(state, static_cast<uint32_t>(code->stackDepth) + (userTypeResult ? 1 : 0));
    if (userTypeResult) PushResultBlock(caller, procedure->typeSymbol, top);
    frameSize = procedure->kind == kSymbolProcedure ? procedure->kindWords.procedure.frameSize : 0;
    if (frameSize < 0 || frameSize > UINT32_MAX) RaiseError(kInsufficientMemory);
    frame = PushFrame(state, static_cast<uint32_t>(frameSize));
    if (!frame) RaiseError(kStackSpace);
  } catch (...) {
    LetGoOfArguments(procedure, firstArgument);
    throw;
  }

  ++state->frameCount;
  frame->caller = caller;
  frame->procedure = procedure;
  frame->codeBase = code->code;
  frame->codeWords = code->wordCount;
  frame->dispatchBias = dispatchBias;
  frame->argumentCount = callee.argumentCount;
  frame->resultType = callee.resultType;
  frame->statementPc = code->code;
  frame->currentPc = code->code;
  frame->returnPc = code->code;
  frame->enteredFromOutside = explicitProcedure != nullptr;
  frame->frameDepth = StackDepth(state, *top);
  frame->entryDepth = frame->frameDepth;
  if (caller) {
    caller->returnPc = pc;
    caller->depthAtCall = depth;
    frame->err = caller->err;
    frame->lineLabel = caller->lineLabel;
    frame->erl = caller->erl;
  }
  SetCurrentFrame(frame);
  state->frame = frame;
  if (mode == kModeStepInto) PlantStepBreaks(procedure, false);
  MakeModuleCurrent(procedure->module);
  if (procedure->kind == kSymbolProcedure) CopyParameters(procedure, firstArgument, frame->locals);
  if (IsCreationProcedure(procedure) && state->resultWanted && !caller && state->resultLocation &&
      SlotFits(procedure->kindWords.procedure.resultOffset, sizeof(void*), frameSize))
    std::memcpy(frame->locals + procedure->kindWords.procedure.resultOffset,
                state->resultLocation, sizeof(void*));
  *locals = frame->locals;
  return code->code[0] == kOpProcedureEntry ? code->code + 3 : code->code;
}
