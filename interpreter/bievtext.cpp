#include <cstdio>
#include <string>

#include "foundation/bierrmsg.h"
#include "foundation/zuerror.h"
#include "interpreter/bievsupport.h"
#include "platform/codepage.h"
#include "symbols/biobjectref.h"
#include "values/biformat_general.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"

// Number texts and TypeName.

namespace {

constexpr int32_t kFormDecimal = 10;
constexpr int32_t kFormStr = -10;
constexpr int32_t kFormOctal = 8;
constexpr int32_t kFormHex = 16;
constexpr int32_t kMaxSixteenBitForm = 65534;

BiString TemporaryText(const std::string& text) { return TemporaryStringOf(text); }

// A Date is no number here: its text is the date text VariantToText gives.
bool HasGeneralText(VARTYPE vt) { return vt < VT_DATE; }

// The Variant (consumed) as a Long, rounded as conversions round.
int32_t VariantAsLong(VARIANT* value) {
  int32_t number = 0;
  VariantToValue(&number, value, kTypeLong);
  return number;
}

// The name of a Variant type 0 to 15 (15, the object reference, is named
// "Object"); "Unknown" for any other.
std::string VariantTypeName(VARTYPE vt) {
  if (vt == VT_OBJECTREF) return MessageText(-1059);
  if (vt > 14) return MessageText(-1063);
  return MessageText(-1050 - vt);
}

}  // namespace

BiString IntegerToText(int32_t value, int32_t form, bool sixteenBit) {
  char text[16];
  auto bits16 = static_cast<unsigned>(static_cast<uint16_t>(value));
  auto bits32 = static_cast<unsigned>(value);
  switch (form) {
    case 0:
    case kFormDecimal: std::snprintf(text, sizeof text, "%d", value); break;
    case kFormStr: std::snprintf(text, sizeof text, value >= 0 ? " %d" : "%d", value); break;
    case kFormOctal: std::snprintf(text, sizeof text, "%o", sixteenBit ? bits16 : bits32); break;
    case kFormHex: std::snprintf(text, sizeof text, "%X", sixteenBit ? bits16 : bits32); break;
    default: InternalError(-1, __LINE__, __FILE__);
  }
  return TemporaryText(text);
}

BiString NumberToText(int32_t sourceType, void* value, int32_t form) {
  ScopedVariant number;
  VARIANT& v = number.value;
  if (sourceType == kTypeVariant) {
    v = *static_cast<VARIANT*>(value);
    VariantInit(static_cast<VARIANT*>(value));
  } else {
    ValueToVariant(&v, value, sourceType);
  }
  if (v.vt == VT_ERROR) return TemporaryText("Error " + std::to_string(v.scode));
  if (form == kFormOctal || form == kFormHex) {
    if (v.vt == VT_I2) return IntegerToText(v.iVal, form, true);
    int32_t whole = VariantAsLong(&v);
    return IntegerToText(whole, form, whole >= 0 && whole <= kMaxSixteenBitForm);
  }
  if (v.vt == VT_BSTR) StringVariantToNumber(&v);
  if (!HasGeneralText(v.vt)) return VariantToString(&v, true);
  return TemporaryText(FormatGeneralVariant(v, form == kFormStr));
}

BiString ZbiBuiltIn_TypeName(VARIANT value) {
  ScopedVariant owned;
  owned.value = value;
  std::string name;
  if (value.vt == VT_OBJECTREF) {
    // A base-class variable holds the base part: the name is the class of
    // the object it is part of.
    auto* object = MostDerivedObjectRef(static_cast<ObjectRef*>(value.byref));
    if (!object || !object->handle)
      name = MessageText(-1064);
    else if (object->classDeclaration && object->classDeclaration->name)
      name = object->classDeclaration->name;
  } else if (value.vt & VT_ARRAY) {
    name = VariantTypeName(value.vt & VT_TYPEMASK) + "()";
  } else {
    name = VariantTypeName(value.vt);
  }
  return TemporaryText(name);
}
