#include "calls/bigeneralcall_internal.h"

#include "calls/bibasepart.h"
#include "calls/bicallbinding.h"
#include "calls/binativeroutine.h"
#include "calls/zbiconvert.h"
#include "calls/zbiinterptypes.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "interpreter/bievobject.h"
#include "interpreter/bievsupport.h"
#include "interpreter/bithread.h"
#include "symbols/biobjectref.h"
#include "symbols/callkinds.h"
#include "values/biarray.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"
#include "values/typecodes.h"

// The arguments of a general call: taken from the stack, converted to what
// the target declares, and released after the call.

namespace {

// An Object variable by reference: through an address-typed holder (140),
// or itself (145).
constexpr int32_t kObjectHolderByReference = kTypeByRef | kTypeAddress;
constexpr int32_t kObjectByReference = kTypeByRef | kTypeObject;

bool IsObjectByReference(int32_t word) {
  return word == kObjectHolderByReference || word == kObjectByReference;
}

int32_t BaseType(int32_t word) { return word & 0x1F; }

// What a pushed cell of the type word owns.
int32_t OwnedType(int32_t word) {
  if (word & kTypeByRef) return 0;
  switch (word) {
    case kTypeVariant: return kTypeVariant;
    case kTypeString:
    case kTypeCString: return kTypeString;
    default: return 0;
  }
}

// A text cell holds a String, or the C text copy that a conversion to
// _CString made: its length word 0 over text of its own (an empty String
// has the shared empty text).
bool HoldsTextCopy(const ValueCell& cell) {
  return cell.string.length == 0 && cell.string.text && cell.string.text != SharedEmptyText();
}

void ReleaseCell(ValueCell& cell, int32_t type) {
  if (type == kTypeVariant) ClearVariant(&cell.variant);
  else if (type == kTypeString && HoldsTextCopy(cell)) ZuFree(cell.string.text);
  else if (type == kTypeString) FreeTemporaryString(cell.string.text, cell.string.length);
  cell = {};
}

// A pushed Object value holds a use of its own; the native receives the
// handle only. A use that others share is given up at once. The last one
// (a result that nobody else holds) goes to the frame's temporaries, so
// that the instance outlives the call and is destroyed when the statement
// ends.
void HoldObjectUntilStatementEnd(const CallArgument& argument, int32_t word) {
  ObjectRef* ref = argument.cell.object;
  if (word != kTypeObject || !ref) return;
  if (ObjectRefUses(ref) > 1) return ObjectRefDropUse(ref);
  AddTemporary(&CurrentFrame()->temporaries, kTypeObject)->value.object = ref;
}

// The cell as the pointer the native takes: an Object's handle, its use
// staying where it is held.
void PassObjectHandle(CallArgument& argument, int32_t word) {
  ZbiCvtValueToPointer(&argument.slot, &argument.cell, BaseType(word), false);
  argument.value = &argument.slot;
}

// The registry type of the TypeCode as the type the plan takes the
// argument as, while the plan is being made (describe): a kept plan has
// its sources' types, and a call through it needs only the values.
void Describe(CallArgument& argument, int32_t typeCode, bool describe) {
  if (describe) argument.type = ZbiCvtFromInterpType(typeCode);
}

// A value passed as the caller pushed it, the plan reading the cell.
void PassAsPushed(CallArgument& argument, int32_t word, bool describe) {
  argument.value = &argument.cell;
  Describe(argument, BaseType(word) == kTypeFixedString ? kTypeString : BaseType(word), describe);
}

// A by-reference Object: the native receives the address of a word that
// holds the object's handle, and may put another handle there. The
// variable keeps its use.
void PassObjectByReference(CallArgument& argument, bool describe) {
  argument.objectVariable = static_cast<ObjectRef**>(argument.cell.address);
  ZbiCvtValueToPointer(&argument.slot, argument.objectVariable, kTypeObject, false);
  argument.value = &argument.slot;
  Describe(argument, kTypeAddress, describe);
  argument.flags = kPassByAddress;
}

// The address the caller pushed, passed as it is: a variable's or an
// array descriptor's.
void PassPushedAddress(CallArgument& argument, bool describe) {
  argument.value = argument.cell.address;
  Describe(argument, kTypeAddress, describe);
  argument.flags = kPassByAddress;
}

bool IsText(int32_t type) {
  return type == kTypeString || type == kTypeCString || type == kTypeFixedString;
}

// A variable passed by reference whose type is not the declared one. A
// cell the compiler made for the call (0x40) is converted where it lies,
// and the compiler writes it back to its variable after the call. Any
// other variable that a registry function reads and writes through its
// address (written) raises 13: the callee would take it for a value of
// another size; one that it takes by value is read as its own type. A
// foreign routine gets the address as it is (the compiler refuses a
// number of another type for a Declare'd one; a run-time service takes
// the addresses of its own records). Text passes as text, and a user Type
// as its address. The type the variable holds then is answered.
int32_t ConvertVariableInPlace(const CallArgument& argument, int32_t word, int32_t declared,
                               bool written) {
  const int32_t held = BaseType(word);
  if (held == declared || declared == kTypeUserType || (IsText(held) && IsText(declared)))
    return held;
  if ((word & kTypeByRefTemp) != kTypeByRefTemp) {
    if (written) RaiseError(kTypeMismatch);
    return held;
  }
  auto* variable = static_cast<ValueCell*>(argument.cell.address);
  ValueCell converted{};
  ZbiCvtValue(&converted, declared, variable, held);
  if (held == kTypeVariant) ClearVariant(&variable->variant);
  *variable = converted;
  return declared;
}

// A built-in routine takes the values as they are, addresses as addresses.
void PrepareForBuiltIn(CallArgument& argument, int32_t word, bool describe) {
  if (word == kOmittedArgument) return;
  if (word == kObjectHolderByReference) return PassObjectByReference(argument, describe);
  if ((word & kTypeByRef) || word == kArrayDescriptorArgument)
    return PassPushedAddress(argument, describe);
  PassAsPushed(argument, word, describe);
}

// A value converted to the declared type, in the argument's slot, which
// owns what the conversion made. A String that became a Variant went into
// it.
void Convert(CallArgument& argument, int32_t declared, int32_t word) {
  ZbiCvtValue(&argument.slot, declared, &argument.cell, BaseType(word));
  argument.value = &argument.slot;
  if (declared == kTypeVariant) {
    argument.slotType = kTypeVariant;
    if (argument.cellType == kTypeString) argument.cellType = 0;
  } else if (declared == kTypeString || declared == kTypeCString) {
    argument.slotType = kTypeString;
  }
}

// A foreign routine's argument, by the parameter it declares (the caller's
// word for As Any and beyond the declared list).
void PrepareForForeign(CallArgument& argument, int32_t word, const NativeParameter* parameter,
                       bool describe) {
  // A whole array: an untyped parameter (As Any) gets the array itself, the
  // address of its descriptor; any other its elements in place (below).
  if (word == kArrayDescriptorArgument && parameter && parameter->typeCode == kTypeAny)
    return PassPushedAddress(argument, describe);
  int32_t declared = parameter ? parameter->typeCode : BaseType(word);
  if (declared == kTypeAny) declared = BaseType(word);
  const bool byReference = parameter ? parameter->byReference : (word & kTypeByRef) != 0;
  Describe(argument,
           declared == kTypeFixedString || declared == kTypeString ? kTypeCString : declared,
           describe);
  if (word == kOmittedArgument) {
    argument.flags = byReference ? kPassByAddress : 0;
    return;
  }
  if (IsObjectByReference(word)) return PassObjectByReference(argument, describe);
  HoldObjectUntilStatementEnd(argument, word);
  // The address of the first element.
  if (word == kArrayDescriptorArgument) {
    argument.value = static_cast<ArrayDescriptor*>(argument.cell.address)->data;
    Describe(argument, kTypeArray, describe);
    argument.flags = kPassByAddress;
    return;
  }
  if (word & kTypeByRef) {
    ConvertVariableInPlace(argument, word, declared, false);
    argument.value = argument.cell.address;
    Describe(argument, kTypeAddress, describe);
    argument.flags = kPassByAddress;
    return;
  }
  switch (declared) {
    case kTypeAddress:
      PassObjectHandle(argument, word);
      argument.flags = kPassPointer;
      return;
    case kTypeCString:
      // A String value's cell starts with its text. Another value's text
      // is made for the call and freed after it.
      if (BaseType(word) == kTypeString || BaseType(word) == kTypeCString) {
        argument.value = &argument.cell;
        return;
      }
      Convert(argument, kTypeCString, word);
      return;
    case kTypeUserType:
      argument.value = argument.cell.address;
      Describe(argument, kTypeUserType, describe);
      argument.flags = kPassByAddress;
      return;
    case kTypeObject:
      PassObjectHandle(argument, word);
      Describe(argument, kTypeAddress, describe);
      argument.flags = kPassPointer;
      return;
    case kTypeCurrency:
      // A native takes no Currency: no C type stands for it.
      RaiseError(kInternalError);
      return;
    default:
      if (declared == BaseType(word)) PassAsPushed(argument, word, describe);
      else Convert(argument, declared, word);
  }
}

// The registry type a bound parameter's value crosses as: its replacement
// when it has one.
ZynType* RegistrySourceType(const ParameterBinding& parameter) {
  return parameter.replacement ? parameter.replacement : parameter.registryType;
}

// A registry function's object parameter takes an instance of a registry
// class (or a BASIC object's registry part): the instance data of a BASIC
// object is nothing native code could read. 13 for another object.
void RequireRegistryObject(const ObjectRef* ref) {
  if (ref && !FindRegistryClass(ref->classDeclaration)) RaiseError(kTypeMismatch);
}

// An argument beyond the declared ones of a variadic function crosses as
// it is: a Variant that holds an object passes it only when it is a
// registry object, as a typed object argument does (13 otherwise).
void RequireRegistryObjectInVariant(const CallArgument& argument, int32_t word) {
  if (BaseType(word) != kTypeVariant) return;
  const auto* variant = (word & kTypeByRef) ? static_cast<const VARIANT*>(argument.cell.address)
                                            : &argument.cell.variant;
  if (variant && variant->vt == VT_OBJECTREF)
    RequireRegistryObject(static_cast<const ObjectRef*>(variant->byref));
}

// A registry function's argument, by the parameter its binding declares;
// beyond the declared ones (a variadic function) as the caller pushed it.
void PrepareForRegistry(CallArgument& argument, int32_t word, const ParameterBinding* parameter,
                        bool describe) {
  const int32_t declared = parameter ? parameter->typeCode & 0x1F : BaseType(word);
  ZynType* declaredType = parameter ? RegistrySourceType(*parameter) : nullptr;
  argument.type = declaredType;
  if (word == kOmittedArgument) return;
  if (IsObjectByReference(word)) return PassObjectByReference(argument, describe);
  if (!parameter) RequireRegistryObjectInVariant(argument, word);
  HoldObjectUntilStatementEnd(argument, word);
  if (word == kArrayDescriptorArgument) {
    argument.value = static_cast<ArrayDescriptor*>(argument.cell.address)->data;
    Describe(argument, kTypeArray, describe);
    argument.flags = kPassByAddress;
    return;
  }
  if (word & kTypeByRef) {
    const bool written = parameter && ((parameter->typeCode & kTypeByRef) || parameter->viaPointer);
    const int32_t held = ConvertVariableInPlace(argument, word, declared, written);
    // The broker reads and writes the variable as a value of its type.
    argument.value = argument.cell.address;
    if (!declaredType || held != declared) Describe(argument, held, describe);
    argument.flags = kPassPointer;
    return;
  }
  if (declared == BaseType(word) || !parameter) {
    if (BaseType(word) == kTypeObject) RequireRegistryObject(argument.cell.object);
    PassAsPushed(argument, word, describe);
    if (declaredType) argument.type = declaredType;
    return;
  }
  if (declared == kTypeObject || (declared == kTypeAddress && BaseType(word) == kTypeObject)) {
    RequireRegistryObject(argument.cell.object);
    PassObjectHandle(argument, word);
    return;
  }
  Convert(argument, declared, word);
  if (!declaredType) Describe(argument, declared, describe);
}

// The value types BASIC converts among for a parameter.
bool IsConvertibleValue(int32_t type) {
  switch (type) {
    case kTypeInteger:
    case kTypeLong:
    case kTypeSingle:
    case kTypeDouble:
    case kTypeCurrency:
    case kTypeString: return true;
    default: return false;
  }
}

// Every registry call converts its arguments by one rule, BASIC's, however
// it was bound: New (compiled without its constructor's parameters), a
// call bound late through an object, and a call the compiler bound early
// (whose own conversions follow the same rule) take a value of another
// type for a number or String parameter as BASIC converts a value for a
// parameter: numeric text read as a number, halves rounded to even, 6
// beyond the parameter's range, 94 for Null, 13 where no conversion
// exists. A Variant converts as the value it holds. A variable passed by
// reference to a parameter the callee takes by value is read, not
// changed; one the callee writes keeps its type (ConvertVariableInPlace).
// The new type word is answered.
int32_t ConvertAsBasic(CallArgument& argument, int32_t word, const ParameterBinding* parameter) {
  if (!parameter || word == kOmittedArgument || word == kArrayDescriptorArgument) return word;
  const int32_t declared = parameter->typeCode & 0x1F;
  const int32_t held = BaseType(word);
  if (held == declared || !IsConvertibleValue(declared)) return word;
  if (!IsConvertibleValue(held) && held != kTypeVariant) return word;
  const bool written = (parameter->typeCode & kTypeByRef) || parameter->viaPointer;
  if ((word & kTypeByRef) && written) return word;
  // The Variant stays with the argument until it is converted, so that a
  // failed conversion still frees it.
  if (word & kTypeByRef) {
    VARIANT value;
    if (held == kTypeVariant) InitCopyVariant(&value, static_cast<VARIANT*>(argument.cell.address));
    else ValueToVariant(&value, argument.cell.address, held);
    argument.cell = {};
    argument.cell.variant = value;
    argument.cellType = kTypeVariant;
  } else if (held != kTypeVariant) {
    VARIANT value;
    ValueToVariant(&value, &argument.cell, held);
    argument.cell = {};
    argument.cell.variant = value;
    argument.cellType = kTypeVariant;
  }
  // As the compiled conversion of a Variant, Null holds no value.
  if (argument.cell.variant.vt == VT_NULL) RaiseError(kInvalidUseOfNull);
  ValueCell converted{};
  VariantToValue(&converted, &argument.cell.variant, declared);
  argument.cell = converted;
  argument.cellType = OwnedType(declared);
  return declared;
}

}  // namespace

void TakeArguments(CallArgument* arguments, int32_t n, ValueCell* cells, const int32_t* typeWords) {
  for (int32_t p = 0; p < n; ++p) {
    const int32_t i = n - 1 - p;
    arguments[p].cell = cells[i];
    arguments[p].cellType = OwnedType(typeWords[i]);
  }
}

void PrepareArguments(const CallTarget& target, CallArgument* arguments, int32_t n,
                      const int32_t* typeWords, bool describe) {
  for (int32_t p = 0; p < n; ++p) {
    int32_t word = typeWords[n - 1 - p];
    const CallCacheEntry* binding = target.binding;
    const bool declared = binding && binding->parameterCount >= 0 && p < binding->parameterCount;
    if (binding && binding->function) {
      const ParameterBinding* parameter = declared ? &binding->parameters[p] : nullptr;
      word = ConvertAsBasic(arguments[p], word, parameter);
      PrepareForRegistry(arguments[p], word, parameter, describe);
    } else if (binding && word == kArrayDescriptorArgument) {
      // A run-time service takes an array as its descriptor: the packer of
      // array arguments reads the bounds and sizes there.
      PassPushedAddress(arguments[p], describe);
    } else if (binding) {
      // A run-time service: a foreign routine whose parameters its binding lists.
      NativeParameter parameter{};
      if (declared) parameter = {binding->parameters[p].typeCode & 0x1F,
                                 (binding->parameters[p].typeCode & kTypeByRef) != 0};
      PrepareForForeign(arguments[p], word, declared ? &parameter : nullptr, describe);
    } else if (target.parameters == nullptr) {
      PrepareForBuiltIn(arguments[p], word, describe);
    } else {
      const NativeParameter* parameter = p < target.parameterCount ? &target.parameters[p] : nullptr;
      PrepareForForeign(arguments[p], word, parameter, describe);
    }
  }
}

void WriteBackObjects(CallArgument* arguments, int32_t n) {
  for (int32_t p = 0; p < n; ++p) {
    ObjectRef** variable = arguments[p].objectVariable;
    if (!variable) continue;
    const auto handle = static_cast<uintptr_t>(reinterpret_cast<intptr_t>(arguments[p].slot.address));
    const uintptr_t before = *variable ? (*variable)->handle : 0;
    if (handle == before) continue;
    ObjectRef* replaced = nullptr;
    if (handle != 0) {
      replaced = FindOrCreateObjectRef(handle, *variable ? (*variable)->classDeclaration : nullptr);
      if (!replaced) RaiseError(kInvalidObjectReference);
      ObjectRefAddUse(replaced);
    }
    AssignObject(variable, replaced);
  }
}

void ReleaseArguments(CallArgument* arguments, int32_t n) {
  for (int32_t p = 0; p < n; ++p) {
    CallArgument& argument = arguments[p];
    if (argument.slotType != 0) ReleaseCell(argument.slot, argument.slotType);
    argument.slotType = 0;
    if (argument.cellType != 0) ReleaseCell(argument.cell, argument.cellType);
    argument.cellType = 0;
  }
}

void HandOverArguments(CallArgument* arguments, int32_t n) {
  for (int32_t p = 0; p < n; ++p) arguments[p].cellType = 0;
}
