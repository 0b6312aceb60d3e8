/*
 * Keeps the ownership rules for Variants: clearing, copying and moving them, with use counts for
 * object references and the OLE calls for other types. ChangeVariantType builds on these to
 * convert a consumed source, sending every failure through FailConversion so that neither side
 * keeps anything.
 */
#include "values/bivariant.h"

#include "foundation/zuengine.h"
#include "foundation/zuerror.h"
#include "platform/codepage.h"
#include "values/binumtext.h"
#include "values/biobjectrecord.h"
#include "values/bivarcoerce.h"
#include "values/bivariant_internal.h"

namespace {

ObjectRef* ObjectRefOf(const VARIANT* variant) { return static_cast<ObjectRef*>(variant->byref); }

}  // namespace

std::string NarrowTextOf(BSTR text) {
  // The length comes from the BSTR itself, so embedded null characters are kept and a null BSTR
  // reads as empty text.
  return CodePageFromUtf16Lossless(std::u16string_view(text, SysStringLen(text)));
}

void ClearVariant(VARIANT* variant) {
  // VT_OBJECTREF is a private type that VariantClear cannot release, so its use is given up here,
  // through the engine's service when one is set.
  if (variant->vt == VT_OBJECTREF) {
    if (ObjectRef* ref = ObjectRefOf(variant)) {
      if (auto drop = ZuGetEngineServices().dropHeldObjectUse)
        drop(ref);
      else
        ObjectRefDropUse(ref);
    }
  } else {
    VariantClear(variant);
  }
  // A Variant that VariantClear refuses (a locked array, an unknown type)
  // is let go rather than left half owned.
  VariantInit(variant);
}

void CopyVariant(VARIANT* destination, const VARIANT* source) {
  // Without this test, clearing the destination would destroy the value about to be copied.
  if (destination == source) return;
  ClearVariant(destination);
  if (source->vt == VT_OBJECTREF) {
    *destination = *source;
    // The source keeps its own use throughout. If both cells hold the same object with two uses,
    // the clear leaves one and this restores two.
    if (ObjectRef* ref = ObjectRefOf(source)) ObjectRefAddUse(ref);
    return;
  }
  HRESULT result = VariantCopy(destination, source);
  if (result != S_OK) RaiseError(RunTimeErrorOfHResult(result));
}

void InitCopyVariant(VARIANT* destination, const VARIANT* source) {
  if (destination == source) return;
  VariantInit(destination);
  CopyVariant(destination, source);
}

uint32_t VariantValueBytes(VARTYPE vt) {
  switch (vt) {
    case VT_UI1: return sizeof(uint8_t);
    case VT_I2:
    case VT_BOOL: return sizeof(int16_t);
    case VT_I4:
    case VT_R4:
    case VT_ERROR: return sizeof(int32_t);
    case VT_R8:
    case VT_CY:
    case VT_DATE: return sizeof(int64_t);
    default: return 0;
  }
}

void MoveVariant(VARIANT* destination, VARIANT* source) {
  if (destination == source) return;
  ClearVariant(destination);
  *destination = *source;
  VariantInit(source);
}

void FailConversion(VARIANT* destination, VARIANT* source, int32_t number) {
  // Both are cleared before the raise because RaiseError may not come back.
  ClearVariant(source);
  ClearVariant(destination);
  RaiseError(number);
}

int32_t RunTimeErrorOfHResult(HRESULT result) {
  switch (result) {
    case S_OK: return 0;
    case DISP_E_TYPEMISMATCH: return 13;
    case DISP_E_OVERFLOW: return 6;
    case E_OUTOFMEMORY: return 7;
    default: return 5;
  }
}

void ChangeVariantType(VARIANT* destination, VARIANT* source, VARTYPE vt) {
  // Tested before the range check, which would give an object reference 51 instead of 13.
  if (source->vt == VT_OBJECTREF) return FailConversion(destination, source, 13);
  if (source->vt > VT_UNKNOWN || vt > VT_UNKNOWN) return FailConversion(destination, source, 51);
  // The coercion table converts an Error to nothing but an Error, so it is relabelled as a Long
  // first.
  if (source->vt == VT_ERROR) {
    int32_t code = source->scode;
    source->vt = VT_I4;
    source->lVal = code;
  }
  if (source->vt == VT_BSTR && vt >= VT_I2 && vt <= VT_DATE &&
      !IsNumericText(NarrowTextOf(source->bstrVal)))
    return FailConversion(destination, source, 13);
  // The destination may hold an object reference, whose use ClearVariant gives up; the
  // VariantClear inside VariantChangeType would not.
  if (destination != source) ClearVariant(destination);
  HRESULT result = VariantChangeType(destination, source, vt);
  if (result != S_OK) return FailConversion(destination, source, RunTimeErrorOfHResult(result));
  if (destination != source) ClearVariant(source);
}
