/*
 * Reads or assigns one plain data member directly in the instance's memory, without running a
 * procedure. The object's own type supplies the member's type and offset, and the argument count
 * must suit the use. A read converts from the member into a fresh result cell, an assignment
 * converts the argument and stores it at the address. Only then is the object's use dropped and
 * the cells replaced.
 */
#include "calls/bimemberaccess.h"

#include <cstring>

#include "calls/bicallfailure.h"
#include "calls/zbiconvert.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "interpreter/bievobject.h"
#include "interpreter/bievsupport.h"
#include "symbols/biclass.h"
#include "symbols/biobjectref.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"
#include "values/typecodes.h"

namespace {

// Ignores case, as BASIC names do; nameless members are skipped and the first match among the
// siblings wins.
BiSymbol* FindTypeMember(const BiSymbol* type, const char* name) {
  for (BiSymbol* m = type->kindWords.type.typeMembers; m; m = m->sibling)
    if (m->name && strcasecmp(m->name, name) == 0) return m;
  return nullptr;
}

bool IsPlainValue(int32_t type) {
  switch (type) {
    case kTypeVariant: case kTypeInteger: case kTypeLong: case kTypeSingle: case kTypeDouble:
    case kTypeCurrency: case kTypeString:
      return true;
    default:
      return false;
  }
}

void Assign(void* address, int32_t type, ValueCell* value, int32_t word) {
  ValueCell converted{};
  ZbiCvtValue(&converted, type, value, word & (kTypeByRef | 0x1F));
  const int32_t source = word & 0x1F;
  if (!(word & kTypeByRef)) {
    if (source == kTypeVariant) ClearVariant(&value->variant);
    else if ((source == kTypeString || source == kTypeCString) && type != kTypeVariant)
      FreeTemporaryString(value->string.text, value->string.length);
  }
  switch (type) {
    case kTypeString:
      StoreString(static_cast<BiString*>(address), converted.string.text, converted.string.length);
      return;
    case kTypeVariant:
      // The old Variant is cleared first because the new one is copied over it as raw bytes, and
      // what those bytes own then belongs to the member.
      ClearVariant(static_cast<VARIANT*>(address));
      std::memcpy(address, &converted.variant, sizeof(VARIANT));
      return;
    case kTypeInteger: std::memcpy(address, &converted.integer, 2); return;
    case kTypeLong: case kTypeSingle: std::memcpy(address, &converted, 4); return;
    // Only Double and Currency get here, as the caller admits just the types of IsPlainValue; both
    // fill 8 bytes.
    default: std::memcpy(address, &converted, 8); return;
  }
}

}  // namespace

int32_t* AccessDataMember(BiSymbol* member, ValueCell* cells, int32_t n, const int32_t* typeWords,
                          int32_t expected, ValueCell** top, int32_t* pc) {
  ObjectRef* ref = cells[n - 1].object;
  BiSymbol* owner = ref->classDeclaration;
  if (IsClassSymbol(owner)) RaiseError(kLateBoundDataMember);
  BiSymbol* found = FindTypeMember(owner, member->name);
  if (!found) RaiseWithName(kPropertyNotAvailable, member->name);
  const int32_t type = found->typeCode;
  // Array members and members of a Type or object type are not reached
  // through a call.
  if (!IsPlainValue(type) || found->dimensions) RaiseWithName(kWrongArgumentCount, found->name);
  const bool read = expected != kTypeNone;
  // The object counts in n, so a read needs n = 1 and an assignment n = 2. With n = 1 and no
  // expected result, 0 is compared with 1 and the call fails.
  if (n - 1 != (read ? 0 : 1)) RaiseWithName(kWrongArgumentCount, found->name);
  void* address = reinterpret_cast<char*>(ref->handle) + found->kindWords.typeMember.offset;
  ValueCell result{};
  if (read) {
    ValueCell place{};
    place.address = address;
    ZbiCvtValue(&result, expected, &place, type | kTypeByRef);
    if (expected == kTypeString) {
      // The member keeps its text: the result is a copy.
      result.string = CopyString(result.string.text, result.string.length & BiStringLengthMask);
      result.string.length |= BiStringTemporary;
    }
  } else {
    Assign(address, type, &cells[0], typeWords[0]);
  }
  // Must follow the last access through address, which points into the instance.
  DropUseAtStatementEnd(ref);
  *top = cells;
  if (read) *(*top)++ = result;
  return pc;
}
