#include "calls/biprepareargs.h"

#include <cstring>

#include "calls/bidefaultproperty.h"
#include "calls/bigeneralcall_internal.h"
#include "calls/zbiconvert.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "interpreter/bievobject.h"
#include "interpreter/bievsupport.h"
#include "symbols/biclass.h"
#include "symbols/biobjectref.h"
#include "symbols/callkinds.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"
#include "values/typecodes.h"

// In-place argument preparation for a BASIC callee: each cell becomes what
// the procedure's parameter takes, a value or the address of a variable.

namespace {

constexpr int32_t kObjectHolderByReference = kTypeByRef | kTypeAddress;
// DISP_E_PARAMNOTFOUND: the Variant of an optional argument left out.
constexpr int32_t kParameterNotFound = static_cast<int32_t>(0x80020004u);

int32_t BaseType(int32_t word) { return word & 0x1F; }

// String and _CString are one type to a BASIC parameter.
int32_t TextAsString(int32_t type) { return type == kTypeCString ? kTypeString : type; }

bool IsConvertible(int32_t type) {
  switch (type) {
    case kTypeVariant: case kTypeInteger: case kTypeInt32: case kTypeLong: case kTypeSingle:
    case kTypeDouble: case kTypeCurrency: case kTypeString: case kTypeCString:
      return true;
    default:
      return false;
  }
}

// Gives up what a value cell of that type owned.
void ReleaseValue(ValueCell* cell, int32_t type) {
  if (type == kTypeVariant) ClearVariant(&cell->variant);
  else if (type == kTypeString || type == kTypeCString)
    FreeTemporaryString(cell->string.text, cell->string.length);
}

// What an argument cell of the type word owns: a String, a Variant or an
// Object's use; kTypeNone for a number or an address.
int32_t OwnedValue(int32_t word) {
  if (word & kTypeByRef) return kTypeNone;
  switch (BaseType(word)) {
    case kTypeVariant: return kTypeVariant;
    case kTypeString: case kTypeCString: return kTypeString;
    case kTypeObject: return kTypeObject;
    default: return kTypeNone;
  }
}

// Gives up what an argument cell owns, as OwnedValue names it; an
// object's use goes at the statement's end.
void LetGoOfCell(ValueCell* cell, int32_t owned) {
  if (owned == kTypeObject && cell->object) DropUseAtStatementEnd(cell->object);
  else if (owned != kTypeObject) ReleaseValue(cell, owned);
  *cell = {};
}

// A String made a Variant is taken by the conversion, also one that fails.
bool TakesString(int32_t type, int32_t source) {
  return type == kTypeVariant && TextAsString(source) == kTypeString;
}

// The object held where a by-reference Object argument points.
ObjectRef* ObjectAt(const ValueCell& cell) {
  return cell.address ? *static_cast<ObjectRef* const*>(cell.address) : nullptr;
}

void CheckObjectClass(const ObjectRef* object, const ParameterBinding& parameter) {
  if (object && !IsClassCompatible(object->classDeclaration, parameter.typeSymbol))
    RaiseError(kTypeMismatch);
}

// As CheckObjectClass for an object whose use the cell holds: the use goes
// with a refused argument.
void CheckHeldObjectClass(ValueCell* cell, const ParameterBinding& parameter) {
  ObjectRef* object = cell->object;
  if (!object || IsClassCompatible(object->classDeclaration, parameter.typeSymbol)) return;
  cell->object = nullptr;
  DropUseAtStatementEnd(object);
  RaiseError(kTypeMismatch);
}

// The default of a parameter left out, as its value cell.
void SupplyDefault(ValueCell* cell, const ParameterBinding& parameter) {
  const BiSymbol* symbol = parameter.defaultValue;
  if (!symbol) RaiseError(kMethodCallTypeMismatch);
  const int32_t type = BaseType(parameter.typeCode);
  *cell = {};
  if (symbol->flags & kFlagStoredValue) {
    std::memcpy(cell, symbol->kindWords.variable.storedValue, sizeof *cell);
    if (type == kTypeVariant) {
      VARIANT copy;
      InitCopyVariant(&copy, &cell->variant);
      cell->variant = copy;
    } else if (type == kTypeString) {
      cell->string = CopyString(cell->string.text, cell->string.length & BiStringLengthMask);
    }
    return;
  }
  if (type != kTypeVariant) RaiseError(kMethodCallTypeMismatch);
  cell->variant.vt = VT_ERROR;
  cell->variant.scode = kParameterNotFound;
}

// A value of the parameter's type in a new temporary of the current frame;
// the cell gets its address.
void PassThroughTemporary(ValueCell* cell, const ValueCell& value, int32_t type, int32_t* made) {
  TemporaryRecord* record = AddTemporary(&CurrentFrame()->temporaries, type);
  record->value = value;
  if (type == kTypeString) record->ownedString = true;
  cell->address = &record->value;
  ++*made;
}

// The write-back record of the current frame whose value the address is.
TemporaryRecord* WriteBackAt(void* address) {
  for (TemporaryRecord* record = CurrentFrame()->writeBacks; record; record = record->next)
    if (&record->value == address) return record;
  return nullptr;
}

// Whether the address is a temporary of the current frame: a value that
// no variable gets back.
bool IsTemporary(void* address) {
  CallFrame* frame = CurrentFrame();
  auto* cell = static_cast<ValueCell*>(address);
  if (cell >= frame->numberTemporaries && cell < frame->numberTemporaries + kFrameNumberTemporaries)
    return true;
  for (TemporaryRecord* record = frame->temporaries; record; record = record->next)
    if (&record->value == address) return true;
  return false;
}

// A variable of another type than the by-reference parameter. A copy made
// for the call that goes back to a variable of the parameter's own type is
// given up, and the variable itself is passed; a temporary is passed as a
// converted copy; any other variable is a mismatch.
void PassVariableOfOtherType(ValueCell* cell, int32_t word, int32_t type, int32_t* made) {
  if (TemporaryRecord* copy = WriteBackAt(cell->address)) {
    void* target = copy->target ? copy->target : ElementAddress(copy->element);
    if (target && TextAsString(copy->sourceType) == type) {
      ReleaseValue(&copy->value, copy->typeCode);
      copy->value = {};
      copy->typeCode = kTypeNone;
      cell->address = target;
      return;
    }
    if (copy->target && !IsTemporary(copy->target)) RaiseError(kTypeMismatch);
  } else if (!IsTemporary(cell->address)) {
    RaiseError(kTypeMismatch);
  }
  if (!IsConvertible(type)) RaiseError(kTypeMismatch);
  ValueCell converted{};
  ZbiCvtValue(&converted, type, cell, BaseType(word) | kTypeByRef);
  PassThroughTemporary(cell, converted, type, made);
}

// *owned follows what the cell owns, for a call refused part way.
void PrepareByReference(ValueCell* cell, int32_t word, const ParameterBinding& parameter,
                        int32_t* made, int32_t* owned) {
  const int32_t type = BaseType(parameter.typeCode);
  if (type == kTypeArray) {
    if (word != kArrayDescriptorArgument) RaiseError(kTypeMismatch);
    return;
  }
  if (type == kTypeObject) {
    if (word != (kTypeByRef | kTypeObject) && word != kObjectHolderByReference) {
      if (BaseType(word) != kTypeObject) RaiseError(kTypeMismatch);
      CheckHeldObjectClass(cell, parameter);
      PassThroughTemporary(cell, *cell, kTypeObject, made);
      return;
    }
    CheckObjectClass(ObjectAt(*cell), parameter);
    return;
  }
  if (type == kTypeUserType) {
    if (BaseType(word) != kTypeUserType || !(word & kTypeByRef)) RaiseError(kTypeMismatch);
    return;
  }
  if (!(word & kTypeByRef)) {
    // A value: converted, and passed as the address of a temporary.
    const int32_t source = BaseType(word);
    if (!IsConvertible(type) || !IsConvertible(source)) RaiseError(kTypeMismatch);
    ValueCell value = *cell;
    if (TextAsString(source) != type) {
      if (TakesString(type, source)) *owned = kTypeNone;
      ZbiCvtValue(&value, type, cell, source);
      if (!TakesString(type, source)) ReleaseValue(cell, source);
    } else if (type == kTypeString) {
      value.string.length &= BiStringLengthMask;
      if (!(cell->string.length & BiStringTemporary))
        value.string = CopyString(value.string.text, value.string.length);
    }
    *cell = value;
    *owned = OwnedValue(type);
    PassThroughTemporary(cell, *cell, type, made);
    return;
  }
  if (TextAsString(BaseType(word)) == type) return;
  PassVariableOfOtherType(cell, word, type, made);
}

// *owned follows what the cell owns, for a call refused part way.
void PrepareByValue(ValueCell* cell, int32_t word, const ParameterBinding& parameter,
                    int32_t* owned) {
  const int32_t type = BaseType(parameter.typeCode);
  const int32_t source = BaseType(word);
  if (type == kTypeObject) {
    if (word & kTypeByRef) {
      ObjectRef* object = ObjectAt(*cell);
      CheckObjectClass(object, parameter);
      if (object) ObjectRefAddUse(object);
      cell->object = object;
      return;
    }
    if (source == kTypeVariant) {
      ValueCell held = *cell;
      ZbiCvtValue(cell, kTypeObject, &held, kTypeVariant);
      if (cell->object) ObjectRefAddUse(cell->object);
      ClearVariant(&held.variant);
      *owned = kTypeObject;
    } else if (source != kTypeObject) {
      RaiseError(kTypeMismatch);
    }
    CheckHeldObjectClass(cell, parameter);
    return;
  }
  if (!IsConvertible(type)) RaiseError(type == kTypeUserType ? kTypeMismatch : kInternalError);
  if (source == kTypeObject) {
    // An object stands for the value of its default property.
    ObjectRef* object = (word & kTypeByRef) ? ObjectAt(*cell) : cell->object;
    // The cell's use goes at the statement's end, also when the value
    // cannot be read.
    if (!(word & kTypeByRef) && object) DropUseAtStatementEnd(object);
    *owned = kTypeNone;
    ValueCell value{};
    DefaultPropertyValue(&value.variant, object);
    ZbiCvtValue(cell, type, &value, kTypeVariant);
    ClearVariant(&value.variant);
    return;
  }
  if (!IsConvertible(source) && source != kTypeFixedString) RaiseError(kTypeMismatch);
  if (word & kTypeByRef) {
    ValueCell held = *cell;
    ZbiCvtValue(cell, type, &held, source | kTypeByRef);
    return;
  }
  if (TextAsString(source) == type) return;
  ValueCell held = *cell;
  if (TakesString(type, source)) *owned = kTypeNone;
  ZbiCvtValue(cell, type, &held, source);
  if (!TakesString(type, source)) ReleaseValue(&held, source);
}

}  // namespace

int32_t PrepareBasicArguments(ThreadState* state, const CallCacheEntry* record, ValueCell* cells,
                              int32_t n, const int32_t* typeWords, ValueCell** top) {
  const int32_t count = record->parameterCount;
  // What each cell owns, given up if the call is refused: the prepared
  // cells what they became, the others what they were pushed as. The top
  // cell, Me, is the caller's to give up.
  CallArray<int32_t> owned(static_cast<size_t>(n > count ? n : count));
  for (int32_t i = 0; i < n; ++i) owned[i] = OwnedValue(typeWords[i]);
  int32_t cellCount = n;
  int32_t made = 0;
  try {
    if (n > count) RaiseError(kMethodCallTypeMismatch);
    CallArray<int32_t> words(static_cast<size_t>(count));
    const int32_t missing = count - n;
    if (missing > 0) {
      // The parameters left out come last, so their cells go below the others.
      state->stackTop = *top;
      GrowValueStack(state, static_cast<uint32_t>(missing));
      std::memmove(cells + missing, cells, sizeof(ValueCell) * static_cast<size_t>(n));
      std::memmove(&owned[missing], &owned[0], sizeof(int32_t) * static_cast<size_t>(n));
      for (int32_t i = 0; i < missing; ++i) {
        cells[i] = {};
        owned[i] = kTypeNone;
      }
      *top += missing;
      cellCount = count;
    }
    for (int32_t i = 0; i < count; ++i) words[i] = i < missing ? kOmittedArgument : typeWords[i - missing];
    // Parameter 0 is Me, the object in the top cell, already of its class.
    for (int32_t p = 1; p < count; ++p) {
      const ParameterBinding& parameter = record->parameters[p];
      const int32_t i = count - 1 - p;
      ValueCell* cell = &cells[i];
      int32_t word = words[i] & ~(kTypeByRefTemp & ~kTypeByRef);
      if (words[i] == kOmittedArgument) {
        SupplyDefault(cell, parameter);
        word = BaseType(parameter.typeCode);
        owned[i] = OwnedValue(word);
      }
      if (parameter.typeCode & kTypeByRef) {
        PrepareByReference(cell, word, parameter, &made, &owned[i]);
        owned[i] = kTypeNone;
      } else {
        PrepareByValue(cell, word, parameter, &owned[i]);
        owned[i] = OwnedValue(BaseType(parameter.typeCode));
      }
    }
  } catch (...) {
    for (int32_t i = 0; i < cellCount - 1; ++i) LetGoOfCell(&cells[i], owned[i]);
    throw;
  }
  return made;
}

void CheckBasicResult(int32_t declared, int32_t expected) {
  if (declared == kTypeObject && expected == kTypeUserType) return;
  CheckResultTypes(declared, expected);
}
