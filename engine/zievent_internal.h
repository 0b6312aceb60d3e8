#pragma once
#include <cstdint>

#include "foundation/bimessagenumbers.h"
#include "symbols/bisym.h"

// What the two argument builders of the event dispatch share.

inline int32_t ParameterTypeCode(const BiSymbol* parameter) { return parameter->typeCode & 0x1F; }
inline bool IsHiddenParameter(const BiSymbol* parameter) {
  return (parameter->flags & kFlagHidden) != 0;
}
inline bool IsByRefParameter(const BiSymbol* parameter) {
  return (parameter->flags & kFlagByRef) != 0;
}
inline BiSymbol* FirstParameter(const BiSymbol* procedure) {
  return procedure->kindWords.procedure.parameters;
}
// The declared count, or the length of the list when that is longer, so
// that argument arrays sized by it always have room for every parameter.
inline int32_t ParameterCount(const BiSymbol* procedure) {
  int32_t length = 0;
  for (const BiSymbol* p = FirstParameter(procedure); p; p = p->sibling) ++length;
  const auto declared = static_cast<int32_t>(procedure->kindWords.procedure.parameterCount);
  return declared > length ? declared : length;
}

// Whether a value of the type reaches the handler through the address of
// the value itself.
inline bool IsPassedInPlace(int32_t typeCode) {
  switch (typeCode) {
    case kTypeVariant:
    case kTypeInteger:
    case kTypeLong:
    case kTypeSingle:
    case kTypeDouble:
    case kTypeCurrency:
    case kTypeAddress:
      return true;
    default:
      return false;
  }
}

// Reports the message at the handler's line through the error hook.
void ReportEventError(int32_t number, const BiSymbol* handler);
// Message -286 with the handler's name.
void ReportHandlerNotSub(const BiSymbol* handler);
