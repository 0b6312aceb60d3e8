/*
 * Argument and result helpers for the text built-ins. A built-in checks its compare mode, turns a
 * Variant into text in place, reads that text as a view and writes a new string or Null back.
 */
#include "runtime/bitextargs.h"

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "values/bivariant.h"

namespace {

constexpr int32_t kBinaryCompare = 0;
constexpr int32_t kTextCompare = 1;

}  // namespace

// The flag is written before the check, so a refused 257 still leaves it true.
bool ReadCompareMode(int32_t compare, bool* ignoreCase) {
  *ignoreCase = compare != kBinaryCompare;
  if (compare == kBinaryCompare || compare == kTextCompare || compare == 256 ||
      (compare >= 258 && compare <= 262))
    return true;
  RaiseError(kInvalidArgument);
  return false;
}

bool MakeText(VARIANT* value) {
  if (value->vt == VT_BSTR) return true;
  VariantToText(value, value);
  return value->vt == VT_BSTR;
}

std::u16string_view BstrText(const VARIANT& value) {
  return {value.bstrVal, SysStringLen(value.bstrVal)};
}

// Old contents are not released, so a caller replacing a live string copies its text and clears it
// first, as TrimVariant does.
void SetBstr(VARIANT* out, std::u16string_view text) {
  VariantInit(out);
  BSTR bstr = SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()));
  if (!bstr) {
    RaiseError(kInsufficientMemory);
    return;
  }
  out->vt = VT_BSTR;
  out->bstrVal = bstr;
}

void SetNull(VARIANT* out) {
  VariantInit(out);
  out->vt = VT_NULL;
}
