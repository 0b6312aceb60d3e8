/*
 * Creates the built-in types in order of dependence: the characters and the generic pointer use
 * fundamentals, and the strings use a character and that pointer. Slots not named here are left as
 * they were, and the caller takes the references.
 */
#include "broker/zyntypebuiltins.h"

#include "broker/zyncharacter.h"
#include "broker/zyntyperegistry.h"
#include "broker/zynfundamental.h"
#include "broker/zynreference.h"
#include "broker/zynobjectref.h"
#include "broker/zynvariant.h"
#include "broker/zynpointer.h"
#include "broker/zynstring.h"

namespace {

struct FundamentalEntry {
  const char* name;
  uint32_t codeWord;
};

// By sub-code, which is also the registry index.
constexpr FundamentalEntry kFundamentals[ZynSubCount] = {
    {"Void", ZynCodeVoid},          {"SignedLong", ZynCodeLong32},
    {"UnsignedLong", ZynCodeULong32}, {"SignedInt", ZynCodeInt32},
    {"UnsignedInt", ZynCodeUInt32}, {"SignedShort", ZynCodeInt16},
    {"UnsignedShort", ZynCodeUInt16}, {"SignedByte", ZynCodeInt8},
    {"UnsignedByte", ZynCodeUInt8}, {"Float", ZynCodeFloat},
    {"Double", ZynCodeDouble},      {"LongDouble", ZynCodeLongDouble},
};

}  // namespace

void ZynMakeBuiltInTypes(ZynType* slots[]) {
  // The row number serves as both slot and sub-code: row 1, SignedLong, lands in slot 1 with
  // sub-code 1. Moving a row would change the identity of the type.
  for (int32_t sub = 0; sub < ZynSubCount; ++sub)
    slots[sub] = new ZynFundamental(ZuIntern(kFundamentals[sub].name), nullptr,
                                    kFundamentals[sub].codeWord, sub);
  slots[ZynIndexChar] = new ZynMultiByteChar(slots[ZynSubSignedByte]);
  slots[ZynIndexWideChar] = new ZynWideChar(slots[ZynSubUnsignedShort]);
  ZynType* handle = new ZynPointer(ZuIntern("GenericPointer"), slots[ZynSubVoid]);
  slots[ZynIndexGenericPointer] = handle;
  slots[ZynIndexString] =
      new ZynCString(ZuIntern("String"), slots[ZynIndexChar], handle, 0, ZynIndexString);
  slots[ZynIndexWideString] = new ZynWideString(ZuIntern("WideString"), slots[ZynIndexWideChar],
                                                handle, 0, ZynIndexWideString);
  slots[ZynIndexBString] = new ZynBString(slots[ZynIndexWideChar], handle);
  slots[ZynIndexObjectReference] = new ZynObjectRef(ZuIntern("ObjectReference"), nullptr);
  slots[ZynIndexGenericFunctionPointer] =
      new ZynFunctionPtr(ZuIntern("GenericFunctionPointer"), nullptr);
  // This constructor takes no slots but reads them through ZynBuiltInType, so the array passed in
  // must be the process-wide table itself, with the fundamentals and the generic pointer already
  // in place.
  slots[ZynIndexVariant] = new ZynOleVariant();
}
