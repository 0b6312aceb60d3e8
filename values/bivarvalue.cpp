/*
 * Moves values between typed cells in raw memory and Variants. ValueToVariant reads a cell and
 * fills a Variant, which is left Empty when the type or memory fails; VariantToValue goes the
 * other way and uses the source up, converting it to the cell's type first. Scalars and pointers
 * pass through the unaligned helpers, so a cell needs no particular alignment.
 */
#include "foundation/zuerror.h"
#include "foundation/zuunaligned.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"
#include "values/typecodes.h"

namespace {

// The Variant (consumed) converted to the type; Empty when the raise
// returned.
VARIANT Converted(VARIANT* source, VARTYPE vt) {
  VARIANT result;
  VariantInit(&result);
  ChangeVariantType(&result, source, vt);
  return result;
}

}  // namespace

void ValueToVariant(VARIANT* out, void* value, int32_t typeCode) {
  if (typeCode == kTypeVariant) return InitCopyVariant(out, static_cast<VARIANT*>(value));
  if (typeCode == kTypeString) {
    BiString text = ReadUnaligned<BiString>(value);
    return StringToVariant(out, text.text, text.length);
  }
  VARIANT result;
  VariantInit(&result);
  switch (typeCode) {
    case kTypeInteger:
      result.vt = VT_I2;
      result.iVal = ReadUnaligned<int16_t>(value);
      break;
    case kTypeInt32:
    case kTypeLong:
      result.vt = VT_I4;
      result.lVal = ReadUnaligned<int32_t>(value);
      break;
    case kTypeSingle:
      result.vt = VT_R4;
      result.fltVal = ReadUnaligned<float>(value);
      break;
    case kTypeDouble:
      result.vt = VT_R8;
      result.dblVal = ReadUnaligned<double>(value);
      break;
    case kTypeCurrency:
      result.vt = VT_CY;
      result.cyVal = ReadUnaligned<int64_t>(value);
      break;
    // The pointer itself is carried, under a bare VT_BYREF with no element type; its target is not
    // read.
    case kTypeAddress:
      result.vt = VT_BYREF;
      result.byref = ReadUnaligned<void*>(value);
      break;
    case kTypeCString: {
      const char* text = ReadUnaligned<const char*>(value);
      // A NULL pointer is taken as empty text, so a null BSTR below means that none could be made.
      BSTR bstr = TextToBstr(text ? text : "");
      // The Empty result is stored before the raise, since a raise can return.
      if (!bstr) {
        *out = result;
        return RaiseError(7);
      }
      result.vt = VT_BSTR;
      result.bstrVal = bstr;
      break;
    }
    default:
      *out = result;
      return RaiseError(13);
  }
  *out = result;
}

void VariantToValue(void* out, VARIANT* source, int32_t typeCode) {
  switch (typeCode) {
    case kTypeVariant: {
      // The bits move to the cell and the source is re-initialised, not cleared: a string it held
      // now belongs to the cell, and clearing would free it.
      VARIANT moved = *source;
      VariantInit(source);
      return WriteUnaligned(out, moved);
    }
    case kTypeInteger:
      return WriteUnaligned(out, Converted(source, VT_I2).iVal);
    case kTypeInt32:
    case kTypeLong:
      return WriteUnaligned(out, Converted(source, VT_I4).lVal);
    case kTypeSingle:
      return WriteUnaligned(out, Converted(source, VT_R4).fltVal);
    case kTypeDouble:
      return WriteUnaligned(out, Converted(source, VT_R8).dblVal);
    case kTypeCurrency:
      return WriteUnaligned(out, Converted(source, VT_CY).cyVal);
    case kTypeString: {
      VARIANT text = Converted(source, VT_BSTR);
      return WriteUnaligned(out, VariantToString(&text, true));
    }
    default:
      // The source is used up on this path too, leaving the caller nothing to clear.
      ClearVariant(source);
      RaiseError(51);
  }
}
