/*
 * Calls a native routine whose signature is known only at run time, through libffi. CallNative
 * turns the type codes into libffi types, collects the address of each value, prepares the call
 * and copies the answer out in the width of the result type. A type code without a libffi type
 * raises an error before the routine is entered.
 */
#include "calls/bicallnative.h"

#include <ffi.h>

#include <cstring>
#include <vector>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "values/biobjectrecord.h"
#include "values/typecodes.h"

namespace {

// A Variant crosses as a structure of two 64-bit words.
ffi_type* VariantType() {
  // Static, because libffi keeps pointers to these descriptions. ffi_prep_cif fills in the
  // structure's zero size and alignment.
  static ffi_type* elements[] = {&ffi_type_uint64, &ffi_type_uint64, nullptr};
  static ffi_type variant = {0, 0, FFI_TYPE_STRUCT, elements};
  return &variant;
}

ffi_type* ArgumentType(int32_t typeCode) {
  switch (typeCode) {
    case kTypeVariant: return VariantType();
    case kTypeInteger: return &ffi_type_sint16;
    case kTypeInt32:
    case kTypeLong: return &ffi_type_sint32;
    case kTypeSingle: return &ffi_type_float;
    case kTypeDouble: return &ffi_type_double;
    case kTypeAddress:
    case kTypeCString:
    case kTypeObject: return &ffi_type_pointer;
    default: return nullptr;
  }
}

ffi_type* ResultType(int32_t typeCode) {
  // Void is accepted only here; kTypeNone as an argument type gets null from ArgumentType and
  // raises.
  return typeCode == kTypeNone ? &ffi_type_void : ArgumentType(typeCode);
}

}  // namespace

void CallNative(void* routine, void* const* arguments, const int32_t* argumentTypes,
                int32_t count, void* result, int32_t resultType) {
  std::vector<ffi_type*> types(static_cast<size_t>(count));
  std::vector<void*> values(static_cast<size_t>(count));
  // An Object argument passes the instance handle of its reference.
  std::vector<uintptr_t> handles(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    types[i] = ArgumentType(argumentTypes[i]);
    if (!types[i]) RaiseError(kInternalError);
    values[i] = arguments[i];
    if (argumentTypes[i] == kTypeObject) {
      const ObjectRef* ref = *static_cast<ObjectRef* const*>(arguments[i]);
      handles[i] = ref ? ref->handle : 0;
      // The value is the address of an element, so handles has its full size before the loop and
      // must not grow until the call is done.
      values[i] = &handles[i];
    }
  }
  ffi_type* returned = ResultType(resultType);
  if (!returned) RaiseError(kInternalError);
  ffi_cif cif;
  if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(count), returned, types.data()) !=
      FFI_OK)
    RaiseError(kInternalError);
  // Integer results come back widened to a full register.
  alignas(16) unsigned char answer[16] = {};
  ffi_call(&cif, reinterpret_cast<void (*)()>(routine), answer, values.data());
  switch (resultType) {
    // The result address is not touched here, so it may be null for a routine without result.
    case kTypeNone: return;
    case kTypeInteger: {
      // The answer is read as a full register and then narrowed: an Integer of -2 arrives
      // sign-extended, and its low 16 bits are stored as two bytes.
      const auto value = static_cast<int16_t>(*reinterpret_cast<ffi_sarg*>(answer));
      std::memcpy(result, &value, sizeof value);
      return;
    }
    case kTypeInt32:
    case kTypeLong: {
      const auto value = static_cast<int32_t>(*reinterpret_cast<ffi_sarg*>(answer));
      std::memcpy(result, &value, sizeof value);
      return;
    }
    // Floating-point values, pointers and Variants are copied by libffi's size: 4 bytes for a
    // Single, 16 for a Variant, which just fills the answer buffer.
    default: std::memcpy(result, answer, static_cast<size_t>(returned->size));
  }
}
