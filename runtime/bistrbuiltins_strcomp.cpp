/*
 * Compares two Variants as text: Null if either operand is Null, otherwise an Integer with the
 * sign of the comparison. The compare mode is checked ahead of the Null test, so a bad mode raises
 * even for Null operands.
 */
#include "runtime/bistrbuiltins.h"
#include "runtime/bitextargs.h"
#include "values/biscopedstring.h"
#include "values/bistrcompare.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"

// StrComp: the order of two texts, -1, 0 or 1.

VARIANT* ZbiBuiltIn_StrComp(VARIANT* result, VARIANT a, VARIANT b, int16_t compare) {
  ScopedVariant first, second;
  first.value = a;
  second.value = b;
  VariantInit(result);
  bool ignoreCase = false;
  // A refused mode returns the Empty that VariantInit has just stored.
  if (!ReadCompareMode(compare, &ignoreCase)) return result;
  if (a.vt == VT_NULL || b.vt == VT_NULL) {
    SetNull(result);
    return result;
  }
  ScopedString left(VariantToString(&first.value, true));
  ScopedString right(VariantToString(&second.value, true));
  int32_t order = CompareTexts(left.Text(), right.Text(), ignoreCase);
  result->vt = VT_I2;
  // Reduced to its sign before narrowing: cast directly, an order of 65536 would become 0.
  result->iVal = static_cast<int16_t>(order < 0 ? -1 : (order > 0 ? 1 : 0));
  return result;
}
