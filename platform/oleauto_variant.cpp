/*
 * Applies the ownership rules of VARIANTs: a by-reference value is only a pointer, while a BSTR or
 * safe array belongs to the VARIANT holding it. VariantCopy relies on VariantClear to empty the
 * destination before it duplicates the source's contents.
 */
#include <cstring>

#include "platform/oleauto.h"

namespace {

// Whether the layer knows the vt: a base type of 0 to 13 or 16 to 23, with
// VT_ARRAY or VT_BYREF or neither.
bool IsKnownType(VARTYPE vt) {
  if (vt & ~(VT_TYPEMASK | VT_ARRAY | VT_BYREF)) return false;
  VARTYPE base = vt & VT_TYPEMASK;
  return base <= VT_UNKNOWN || (base >= VT_I1 && base <= VT_UINT);
}

}  // namespace

void VariantInit(VARIANT* variant) { std::memset(variant, 0, sizeof *variant); }

HRESULT VariantClear(VARIANT* variant) {
  if (!variant) return E_INVALIDARG;
  VARTYPE vt = variant->vt;
  if (!IsKnownType(vt)) return DISP_E_BADVARTYPE;
  if (!(vt & VT_BYREF)) {
    if (vt & VT_ARRAY) {
      HRESULT result = SafeArrayDestroy(variant->parray);
      // A locked array stops the clear, and the VARIANT keeps both its type and its array.
      if (result != S_OK) return result;
    } else if (vt == VT_BSTR) {
      SysFreeString(variant->bstrVal);
    }
  }
  VariantInit(variant);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* destination, const VARIANT* source) {
  if (!destination || !source) return E_INVALIDARG;
  if (destination == source) return S_OK;
  // Checked before the clear, so a source of unknown type costs the destination nothing.
  if (!IsKnownType(source->vt)) return DISP_E_BADVARTYPE;
  HRESULT result = VariantClear(destination);
  if (result != S_OK) return result;

  // Built aside and stored only when complete; if duplication fails, the destination stays Empty
  // instead of sharing the source's pointer.
  VARIANT copy = *source;
  VARTYPE vt = source->vt;
  if (!(vt & VT_BYREF)) {
    if (vt & VT_ARRAY) {
      if (source->parray) {
        result = SafeArrayCopy(source->parray, &copy.parray);
        if (result != S_OK) return result;
      }
    } else if (vt == VT_BSTR && source->bstrVal) {
      copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
      if (!copy.bstrVal) return E_OUTOFMEMORY;
    }
  }
  *destination = copy;
  return S_OK;
}
