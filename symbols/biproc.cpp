/*
 * Lays out procedure frames and works out how many arguments procedures and properties take. Each
 * slot goes at the aligned end of the frame, so the order of calls fixes the offsets. Parameter
 * lists and local lists are chained through the same sibling link, so a symbol can be on only one
 * of them.
 */
#include "symbols/biproc.h"

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "symbols/bitypes.h"

namespace {

TypeLayout FrameSlotLayout(const BiSymbol* symbol, bool isParameter) {
  if (isParameter && (symbol->flags & kFlagByRef)) return kPointerLayout;
  return StorageLayout(symbol);
}

}  // namespace

void AllocateFrameSlot(BiSymbol* symbol, BiSymbol* procedure, bool isParameter, bool resultSlot) {
  const TypeLayout slot = FrameSlotLayout(symbol, isParameter);
  ProcedureWords& frame = procedure->kindWords.procedure;
  // With frameSize 6 and a 4-byte slot aligned to 4, the offset is 8 and the frame grows to 12.
  // The 64-bit offset lets the limit test see a sum above INT32_MAX.
  const int64_t offset = AlignUp(frame.frameSize, slot.alignment);
  if (offset + slot.size > INT32_MAX) {
    CompileError(kVariableTooLarge);
    return;
  }
  if (resultSlot && !isParameter)
    frame.resultOffset = offset;
  else
    symbol->kindWords.variable.offset = offset;
  frame.frameSize = offset + slot.size;
  // Linking overwrites sibling, which would cut a parameter's own list short.
  if (!isParameter && !resultSlot) LinkProcedureLocal(symbol, procedure);
}

void LinkProcedureLocal(BiSymbol* symbol, BiSymbol* procedure) {
  symbol->flags |= kFlagLocal;
  symbol->sibling = procedure->kindWords.procedure.locals;
  procedure->kindWords.procedure.locals = symbol;
}

int32_t RequiredParameterCount(const BiSymbol* procedure) {
  const BiSymbol* parameter = nullptr;
  switch (procedure->kind) {
    case kSymbolProcedure: parameter = procedure->kindWords.procedure.parameters; break;
    case kSymbolRoutine: parameter = procedure->kindWords.routine.parameters; break;
    case kSymbolNative: parameter = procedure->kindWords.native.parameters; break;
    default: InternalError(-1, __LINE__, "biproc");
  }
  int32_t required = 0;
  for (int32_t position = 1; parameter; parameter = parameter->sibling, ++position) {
    // For (a, Optional b, c) the result is 3, so b falls within the required count too.
    if (!(parameter->flags & (kFlagOptional | kFlagStoredValue))) required = position;
  }
  return required;
}

void PropertyParameterCounts(BiSymbol* property) {
  if (property->flags & kFlagEventOrParameterList) return;
  PropertyWords& words = property->kindWords.property;
  const BiSymbol* accessor = words.getAccessor;
  // Without a Get, the accessor also takes the assigned value: a Let with an index and a value has
  // 2 parameters, which gives the property 2 - 1 = 1.
  const int32_t assignedValue = accessor ? 0 : 1;
  if (!accessor) accessor = words.letAccessor ? words.letAccessor : words.setAccessor;
  if (!accessor) InternalError(-1, __LINE__, "biproc");
  // Accessors are procedures or native procedures; both keep the count in word 2.
  words.parameterCount = accessor->kindWords.procedure.parameterCount - assignedValue;
  words.requiredCount = RequiredParameterCount(accessor) - assignedValue;
}
