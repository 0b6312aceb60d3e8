/*
 * Maps a text to lower or upper case, with one helper for code page Strings and one for Variants;
 * each exported routine only picks the helper and the case.
 */
#include "runtime/bicase.h"
#include "runtime/bistrbuiltins.h"
#include "runtime/bitextargs.h"
#include "values/biscopedstring.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"

// LCase and UCase in their String and Variant forms.

namespace {

BiString MapString(BiString text, TextCase to) {
  ScopedString argument(text);
  return TemporaryStringOf(MapTextCase(argument.Text(), to));
}

void MapVariant(VARIANT* value, TextCase to) {
  if (value->vt == VT_NULL || !MakeText(value)) return;
  std::u16string mapped = MapWideCase(BstrText(*value), to);
  // The mapped text is a separate copy, so the old value can be cleared first.
  ClearVariant(value);
  SetBstr(value, mapped);
}

}  // namespace

void ZbiBuiltIn_LCase(VARIANT* value) { MapVariant(value, TextCase::Lower); }
BiString ZbiBuiltIn_LCase_(BiString text) { return MapString(text, TextCase::Lower); }
void ZbiBuiltIn_UCase(VARIANT* value) { MapVariant(value, TextCase::Upper); }
BiString ZbiBuiltIn_UCase_(BiString text) { return MapString(text, TextCase::Upper); }
