// The arguments of an event that a registered object raises, for a handler
// the object broker has bound.
#include <cstring>

#include "calls/zbiconvert.h"
#include "calls/zbievents.h"
#include "engine/zievent.h"
#include "engine/zievent_internal.h"
#include "engine/zwbi_scope.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "symbols/biobjectholder.h"
#include "symbols/biobjectref.h"

void ReportEventError(int32_t number, const BiSymbol* handler) {
  RunTimeErrorAt(number, handler->line, handler);
}

void ReportHandlerNotSub(const BiSymbol* handler) {
  RunTimeErrorAtWithText(kMessageHandlerNotSub, handler->line, handler, handler->name,
                         static_cast<uint32_t>(std::strlen(handler->name)));
}

namespace {

// A source of another cell type than the parameter's, converted into a
// cell of the parameter's type where the conversion keeps every value; a
// by-reference parameter then receives the copy.
bool PassConverted(int32_t type, void* source, int32_t sourceType, int32_t k,
                   EventArguments& out, const BiSymbol* handler) {
  if (!ZbiEventArgumentFits(type, sourceType)) {
    ReportEventError(kMessageWrongArgumentType, handler);
    return false;
  }
  auto* cell = static_cast<ValueCell*>(out.MakeCell(k, sizeof(ValueCell)));
  if (!cell) return false;
  ZbiCvtValue(cell, type, static_cast<ValueCell*>(source), sourceType);
  return true;
}

// Passes one source value (the address of the caller's value, whose cell
// type is sourceType, 0 when not known) for the handler's parameter as
// argument k.
bool PassSource(const BiSymbol* parameter, void* source, int32_t sourceType, int32_t k,
                EventArguments& out, const BiSymbol* handler) {
  const int32_t type = ParameterTypeCode(parameter);
  if (type == kTypeCString || (type == kTypeString && sourceType == kTypeCString)) {
    auto* slot = static_cast<char**>(source);
    if (!out.MakeTextCell(k, *slot)) return false;
    if (IsByRefParameter(parameter)) {
      out.SetWriteBack(k, slot);
      out.SetPointer(k, out.CellSlot(k));
    }
    return true;
  }
  if (sourceType != 0 && sourceType != type)
    return PassConverted(type, source, sourceType, k, out, handler);
  if (IsByRefParameter(parameter) || IsPassedInPlace(type)) {
    out.SetPointer(k, source);
    return true;
  }
  if (type == kTypeObject) {
    ObjectRef* object = *static_cast<ObjectRef**>(source);
    if (object) {
      uint32_t ownerWord = 0;
      BiSymbol* classDeclaration = nullptr;
      FindObjectHolder(&object, &ownerWord, &classDeclaration, kHolderAny);
    }
    return out.MakeObjectCell(k, object);
  }
  ReportEventError(kInvalidArgument, handler);
  return false;
}

// The object that raised the event, for the handler's first parameter: an
// Object takes its reference, a Variant holds it; another type cannot
// (13).
bool PassSourceObject(const BiSymbol* parameter, ObjectRef* object, EventArguments& out,
                      const BiSymbol* handler) {
  const int32_t type = parameter ? ParameterTypeCode(parameter) : kTypeObject;
  if (!ZbiEventSourceFits(type)) {
    ReportEventError(kTypeMismatch, handler);
    return false;
  }
  return type == kTypeVariant ? out.MakeObjectVariantCell(0, object)
                              : out.MakeObjectCell(0, object);
}

}  // namespace

int32_t BuildEventArguments(BiSymbol* handler, ObjectRef* object, bool indexed, int16_t index,
                            std::span<void* const> sources, EventArguments& out,
                            std::span<const int32_t> sourceTypes) {
  if (!handler || !object) return -1;
  // The handler is bound to this very object, so a holder decides only the
  // scope (and, for an object that a form holds, that the form stands for
  // it): an automatic form variable first, then any variable; held by
  // none, the object runs its handler in the handler's own module.
  uint32_t ownerWord = 0;
  BiSymbol* classDeclaration = nullptr;
  ObjectRef* held = object;
  BiSymbol* holder = FindObjectHolder(&held, &ownerWord, &classDeclaration, kHolderAutoFormOnly);
  if (!holder) {
    held = object;
    holder = FindObjectHolder(&held, &ownerWord, &classDeclaration, kHolderAny);
  }
  if (holder && held) object = held;
  BiSymbol* module = holder ? EnclosingModule(holder) : nullptr;
  if (!module) module = EnclosingModule(handler);
  if (module) out.EnterScope(module);
  // Reported, yet the broker still calls it.
  if (handler->typeCode != kTypeNone) ReportHandlerNotSub(handler);

  if (!out.Allocate(ParameterCount(handler))) return -1;
  out.SetHandler(handler);
  BiSymbol* parameter = FirstParameter(handler);
  if (!PassSourceObject(parameter, object, out, handler)) return -1;
  int32_t k = 1;
  if (parameter) parameter = parameter->sibling;
  if (indexed) {
    // The index takes the parameter after the object.
    auto* cell = static_cast<int16_t*>(out.MakeCell(k++, sizeof(int16_t)));
    if (!cell) return -1;
    *cell = index;
    if (parameter) parameter = parameter->sibling;
  }
  size_t next = 0;
  for (; parameter; parameter = parameter->sibling) {
    if (IsHiddenParameter(parameter)) continue;
    if (next == sources.size()) {
      ReportEventError(kMessageWrongArgumentCount, handler);
      return -1;
    }
    const int32_t sourceType = next < sourceTypes.size() ? sourceTypes[next] : 0;
    if (!PassSource(parameter, sources[next++], sourceType, k++, out, handler)) return -1;
  }
  if (next != sources.size()) {
    ReportEventError(kMessageWrongArgumentCount, handler);
    return -1;
  }
  out.SetCount(ParameterCount(handler));
  return 0;
}
