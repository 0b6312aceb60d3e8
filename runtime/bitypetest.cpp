/*
 * Answers type questions about a Variant passed by value. IsNumeric and IsDate send strings to a
 * text test through TextTest; the remaining answers come from the tag alone, mostly through TagIs,
 * which also clears the value.
 */
#include "runtime/bitypetest.h"

#include "values/bidateparse.h"
#include "values/binumtext.h"
#include "values/biscopedstring.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"

namespace {

int16_t Truth(bool value) {
  return value ? VARIANT_TRUE : VARIANT_FALSE;
}

// The text of a String Variant, which the call owns and clears.
bool TextTest(VARIANT* value, bool (*test)(std::string_view text)) {
  ScopedString text(VariantToString(value, true));
  return test(text.Text());
}

// Success of the parse is the whole answer; the serial is discarded.
bool ReadsAsDate(std::string_view text) {
  double serial;
  return ParseDateTimeText(text, kParseDateTime, &serial);
}

// Tests the tag of the Variant and clears it.
int16_t TagIs(VARIANT* value, VARTYPE vt) {
  // The tag is read before the clear, since a cleared Variant no longer shows its former type.
  bool matches = value->vt == vt;
  ClearVariant(value);
  return Truth(matches);
}

}  // namespace

int16_t ZbiBuiltIn_IsNumeric(VARIANT value) {
  switch (value.vt) {
    case VT_BSTR:
      return Truth(TextTest(&value, IsNumericText));
    case VT_NULL:
    // Neither tag owns storage, so these return without a clear.
    case VT_ERROR:
      return Truth(false);
    default:
      ClearVariant(&value);
      return Truth(true);
  }
}

int16_t ZbiBuiltIn_IsDate(VARIANT value) {
  if (value.vt == VT_BSTR) return Truth(TextTest(&value, ReadsAsDate));
  return TagIs(&value, VT_DATE);
}

int16_t ZbiBuiltIn_IsEmpty(VARIANT value) {
  return TagIs(&value, VT_EMPTY);
}

int16_t ZbiBuiltIn_IsNull(VARIANT value) {
  return TagIs(&value, VT_NULL);
}

int16_t ZbiBuiltIn_IsError(VARIANT value) {
  return TagIs(&value, VT_ERROR);
}
