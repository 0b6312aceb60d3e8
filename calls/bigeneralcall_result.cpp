#include <cstring>

#include "broker/zynclass.h"
#include "calls/bicallbinding.h"
#include "calls/bidefaultproperty.h"
#include "calls/bigeneralcall_internal.h"
#include "calls/zbimember.h"
#include "calls/zbiregistry.h"
#include "calls/zbiconvert.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "interpreter/bievobject.h"
#include "symbols/biobjectref.h"
#include "symbols/biresolveclass.h"
#include "values/biobjectrecord.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"
#include "values/typecodes.h"

// The result of a general call: whether the target's result can become the
// one the call expects, and the result cell made that one.

namespace {

bool IsNumberGroup(int32_t type) { return type >= 2 && type <= 11; }
bool IsTextGroup(int32_t type) { return type >= kTypeString && type <= kTypeCString; }

// The cell of a _CString result holds the callee's text; it becomes a
// String of its own.
void TextResultToString(ValueCell* cell) {
  const char* text = cell->cString;
  const size_t length = text ? std::strlen(text) : 0;
  cell->string = length == 0 ? BiString{SharedEmptyText(), 0, 0} : TemporaryStringOf({text, length});
}

// The class symbol of an object result: the target's own result class (a
// constructor's), else for a registry function the class its return type
// names (the instance's actual class), declared in the program when it was
// not yet; none for other targets.
BiSymbol* ResultClass(const CallTarget& target, ValueCell* cell) {
  if (target.resultClass) return target.resultClass;
  ZynFunction* function = target.binding ? target.binding->function : nullptr;
  if (!function) return nullptr;
  ZynClass* cls = nullptr;
  const char* name = ZbiReturnClassName(function, nullptr, nullptr, &cell->address, &cls);
  BiSymbol* symbol = name ? GetClassByName(name, true, true) : nullptr;
  if (symbol) ZbiAttachRegistryClass(symbol, cls);
  ZynRelease(cls);
  return symbol;
}

void ObjectResultToReference(ValueCell* cell, const CallTarget& target) {
  const auto handle = reinterpret_cast<uintptr_t>(cell->address);
  BiSymbol* resultClass = handle ? ResultClass(target, cell) : nullptr;
  *cell = {};
  if (handle == 0) return;
  // An instance the program holds already (a method that answers its own
  // object) keeps its one record: a second, of the class the result's type
  // names, would destroy it a second time.
  ObjectRef* ref = FindObjectRef(handle, nullptr);
  if (!ref || ref->handle != handle) ref = FindOrCreateObjectRef(handle, resultClass);
  if (!ref) RaiseError(kInsufficientMemory);
  ref->count |= ObjectRefOwnsInstance;
  ObjectRefAddUse(ref);
  cell->object = ref;
}

// A Variant or Object result that nobody takes.
void DiscardResult(ValueCell* cell, int32_t declared) {
  if (declared == kTypeVariant) ClearVariant(&cell->variant);
  else if (cell->object) ObjectRefDropUse(cell->object);
}

// An object where a Variant is wanted stands for the value of its default
// property.
void ObjectValue(ValueCell* cell) {
  // The result's use: an instance the call made goes once it is read.
  struct Held {
    ObjectRef* ref;
    ~Held() { DropObjectUse(ref); }
  } held{cell->object};
  *cell = {};
  DefaultPropertyValue(&cell->variant, held.ref);
}

}  // namespace

void CheckResultTypes(int32_t declared, int32_t expected) {
  // A result nobody takes is dropped.
  if (declared == expected || expected == kTypeNone) return;
  if (declared == kTypeVariant || expected == kTypeVariant) return;
  if (IsNumberGroup(declared) && IsNumberGroup(expected)) return;
  if (IsTextGroup(declared) && IsTextGroup(expected)) return;
  const bool addressAndType = (declared == kTypeUserType && expected == kTypeAddress) ||
                              (declared == kTypeAddress && expected == kTypeUserType);
  if (!addressAndType) RaiseError(kTypeMismatch);
}

void ConvertResult(ValueCell* cell, const CallTarget& target, int32_t expected) {
  int32_t declared = target.declaredResult;
  switch (declared) {
    case kTypeNone:
      return;
    case kTypeCString:
      TextResultToString(cell);
      declared = kTypeString;
      break;
    case kTypeString:
      if (!cell->string.text) cell->string = {SharedEmptyText(), 0, 0};
      break;
    case kTypeObject:
      ObjectResultToReference(cell, target);
      break;
    default:
      break;
  }
  // The cell of a String result the call expects as _CString is a String.
  if (expected == kTypeCString) expected = kTypeString;
  if (expected == kTypeNone) {
    if (declared == kTypeString) FreeTemporaryString(cell->string.text, cell->string.length);
    else if (declared == kTypeVariant || declared == kTypeObject) DiscardResult(cell, declared);
    return;
  }
  if (declared == expected) return;
  if (declared == kTypeObject && expected == kTypeVariant) {
    ObjectValue(cell);
    return;
  }
  ValueCell source = *cell;
  ZbiCvtValue(cell, expected, &source, declared);
  if (declared == kTypeVariant) ClearVariant(&source.variant);
}
