/*
 * Clears values in place by walking their declared type: ClearValue switches on the type code and
 * comes back to itself for Type members and, through ClearArrayValue, for array elements. The
 * context symbol is handed down unchanged, so a release deep inside a value still gets the
 * variable that holds it. ClearFrameLocals starts this walk for the variables of a procedure's
 * frame, with a flag set that makes descriptor arrays there give up their blocks.
 */
#include "symbols/bivalue.h"

#include <cstring>

#include "foundation/zualloc.h"
#include "foundation/zuengine.h"
#include "symbols/biobjectref.h"
#include "symbols/bivalue_parts.h"
#include "values/biarray.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"

namespace {

// While set, clearing a frame local's descriptor array also frees its data.
bool g_frameClearing = false;

// Restores the value it found instead of false, so a nested clearing does not end the outer one's
// mode; the destructor does this on an exception too.
class FrameClearing {
public:
  FrameClearing() : previous_(g_frameClearing) { g_frameClearing = true; }
  ~FrameClearing() { g_frameClearing = previous_; }
  FrameClearing(const FrameClearing&) = delete;
  FrameClearing& operator=(const FrameClearing&) = delete;

private:
  bool previous_;
};

void ReleaseObjectValue(BiSymbol* symbol, ObjectRef** slot, BiSymbol* context) {
  if (auto release = ZuGetEngineServices().releaseObjectValue) release(symbol, slot, context);
}

// An object reference at its last use goes with the Variant as an Object
// slot would; any other Variant is an ordinary clear.
void ClearVariantValue(BiSymbol* symbol, VARIANT* variant, BiSymbol* context) {
  if (variant->vt == VT_OBJECTREF) {
    auto* object = static_cast<ObjectRef*>(variant->byref);
    if (object && ObjectRefUses(object) <= 1) {
      ReleaseObjectValue(symbol, &object, context);
      // The release worked on a local copy of the pointer, so the Variant still holds the old
      // reference until it is reset here.
      VariantInit(variant);
      return;
    }
  }
  ClearVariant(variant);
}

void ClearStringValue(BiSymbol* symbol, void* value) {
  if (IsFixedLengthString(symbol)) {
    if (symbol->size > 0) std::memset(value, 0, static_cast<size_t>(symbol->size));
    return;
  }
  auto* string = static_cast<BiString*>(value);
  // The length word holds more than the length, so it is masked for the test but passed on whole.
  // At length 0 nothing is freed, as the text may be the shared empty one.
  if (string->length & BiStringLengthMask) FreeString(string->text, string->length);
  *string = {SharedEmptyText(), 0, 0};
}

bool IsFrameVariable(const BiSymbol* symbol) {
  return symbol->kind == kSymbolVariable && symbol->storageClass == kStorageFrame;
}

// An array without an element type has no values to clear.
void ClearArrayValue(BiSymbol* array, void* value, BiSymbol* context) {
  BiSymbol* element = array->typeSymbol;
  if (!element) return;
  // An in-place array of 40 bytes with 4-byte elements gives 10 elements. They are cleared before
  // the data block is freed, since strings and references in it could not be reached afterwards.
  const ElementRange elements = ArrayElements(array, value);
  for (size_t i = 0; i < elements.count; ++i) ClearValue(element, elements.At(i), context);
  if (!HeldByDescriptor(array)) return;
  // Outside frame clearing, an array that is not dynamic keeps its bounds and data, with the
  // elements cleared.
  if ((array->flags & kFlagDynamicArray) || (g_frameClearing && IsFrameVariable(array))) {
    auto* descriptor = static_cast<ArrayDescriptor*>(value);
    FreeArrayData(descriptor);
    ZuFree(descriptor->bounds);
    *descriptor = {};
  }
}

}  // namespace

void ClearValue(BiSymbol* symbol, void* value, BiSymbol* context) {
  if (!value) return;
  // Type symbols and Type members pass without the flag because the recursion enters through them.
  if (!(symbol->flags & kFlagDefined) && symbol->kind != kSymbolType &&
      symbol->kind != kSymbolTypeMember)
    return;
  switch (symbol->typeCode) {
    case kTypeVariant:
      ClearVariantValue(symbol, static_cast<VARIANT*>(value), context);
      break;
    case kTypeString:
      ClearStringValue(symbol, value);
      break;
    case kTypeUserType:
      for (BiSymbol* member = UserTypeMembers(symbol); member; member = member->sibling)
        ClearValue(member, MemberAddress(value, member), context);
      break;
    case kTypeObject:
      ReleaseObjectValue(symbol, static_cast<ObjectRef**>(value), context);
      break;
    case kTypeArray:
      ClearArrayValue(symbol, value, context);
      break;
    default:
      if (symbol->size > 0) std::memset(value, 0, static_cast<size_t>(symbol->size));
      break;
  }
}

void ClearFrameLocals(BiSymbol* procedure, void* frame) {
  // Has to stay alive across both loops, as ClearArrayValue reads the flag.
  FrameClearing clearing;
  char* base = static_cast<char*>(frame);
  const ProcedureWords& words = procedure->kindWords.procedure;
  for (BiSymbol* local = words.locals; local; local = local->sibling) {
    if (IsFrameVariable(local) && !(local->flags & kFlagMe))
      ClearValue(local, base + local->kindWords.variable.offset, local);
  }
  for (BiSymbol* parameter = words.parameters; parameter; parameter = parameter->sibling) {
    // A by-reference slot holds an address, which a clear by the declared type would mistake for
    // the value itself.
    if (parameter->storageClass == kStorageFrame && !(parameter->flags & kFlagByRef))
      ClearValue(parameter, base + parameter->kindWords.variable.offset, parameter);
  }
}
