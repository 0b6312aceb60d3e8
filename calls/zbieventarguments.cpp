// The arguments of a registry event as a BASIC handler can take them: the
// cell type of each argument's value, which handler parameter types take
// it, and the compiler's check of a handler against the event.
#include "broker/zynargument.h"
#include "broker/zynfunction.h"
#include "broker/zyntype.h"
#include "broker/zyntyperegistry.h"
#include "calls/zbievents.h"
#include "calls/zbievents_internal.h"
#include "calls/zbiimporttypes.h"
#include "calls/zbiimporttypes_internal.h"
#include "symbols/biclass.h"
#include "symbols/bisym.h"

namespace {

int32_t SizeCode(ZynType* type) {
  if (type->Size() == 2) return kTypeInteger;
  return type->Size() == 4 ? kTypeLong : 0;
}

bool IsNumber(int32_t type) {
  switch (type) {
    case kTypeInteger:
    case kTypeLong:
    case kTypeSingle:
    case kTypeDouble:
    case kTypeCurrency: return true;
    default: return false;
  }
}

// Whether every value of the narrower number type is a value of the wider
// one (Long into Single rounds to Single's precision, as BASIC does).
bool Widens(int32_t wider, int32_t narrower) {
  switch (wider) {
    case kTypeLong: return narrower == kTypeInteger;
    case kTypeSingle: return narrower == kTypeInteger || narrower == kTypeLong;
    case kTypeDouble: return IsNumber(narrower) && narrower != kTypeDouble;
    case kTypeCurrency: return narrower == kTypeInteger || narrower == kTypeLong;
    default: return false;
  }
}

// The handler's first parameter takes the object that raised the event: an
// Object or a Variant, never a variable of one of the program's own
// classes, which no registry object is.
bool SourceParameterFits(const BiSymbol* parameter) {
  const int32_t type = parameter->typeCode & 0x1F;
  if (!ZbiEventSourceFits(type)) return false;
  if (type != kTypeObject) return true;
  const BiSymbol* objectClass = ClassOfValue(parameter);
  return !objectClass || IsObjectType(objectClass) || (objectClass->flags & kFlagExternal);
}

}  // namespace

int32_t ZbiEventArgumentType(ZynType* type) {
  type = type ? ZynStripAliases(type) : nullptr;
  if (!type) return 0;
  switch (type->Code()) {
    case ZynTypeCharacter:
    case ZynTypeBoolean: return SizeCode(type);
    case ZynTypeFundamental:
    case ZynTypeAny: {
      const int32_t code = ZbiMapRegistryType(type, false);
      return code == kTypeNone ? 0 : code;
    }
    case ZynTypeString: return type->RegistryIndex() == ZynIndexString ? kTypeCString : 0;
    case ZynTypeObjectRef: return kTypeObject;
    case ZynTypeStruct: return ZbiInterpreterStructureCode(type);
    default: return 0;
  }
}

bool ZbiEventArgumentFits(int32_t parameterType, int32_t argumentType) {
  if (argumentType == 0 || parameterType == argumentType) return true;
  if (parameterType == kTypeVariant) return IsNumber(argumentType);
  if (parameterType == kTypeString) return argumentType == kTypeCString;
  return Widens(parameterType, argumentType);
}

bool ZbiEventSourceFits(int32_t parameterType) {
  return parameterType == kTypeObject || parameterType == kTypeVariant;
}

const BiSymbol* ZbiEventParameterMismatch(BiSymbol* classSymbol, const char* name,
                                          const BiSymbol* handler) {
  ZynFunction* event = classSymbol && handler ? ZbiFindEventFunction(classSymbol, name) : nullptr;
  if (!event) return nullptr;
  ZynVector arguments = event->Arguments();
  // The handler's first parameter takes the object, as the event's hidden
  // first argument is its source: an Object or a Variant holds it.
  const BiSymbol* parameter = handler->kindWords.procedure.parameters;
  if (parameter && !SourceParameterFits(parameter)) return parameter;
  if (parameter) parameter = parameter->sibling;
  for (int32_t k = 1; parameter && k < arguments.Count(); parameter = parameter->sibling) {
    if (parameter->flags & kFlagHidden) continue;
    const int32_t argumentType = ZbiEventArgumentType(arguments.At(k++)->Type());
    if (!ZbiEventArgumentFits(parameter->typeCode & 0x1F, argumentType)) return parameter;
  }
  return nullptr;
}
