/*
 * Evaluates Like on two Variants: it settles Null first, converts both operands to strings, and
 * picks the byte or the character matcher by the current code page. The three-way match result
 * then becomes a Boolean value or error 93.
 */
#include "foundation/zuerror.h"
#include "runtime/bilike.h"
#include "runtime/bitextargs.h"
#include "values/biscopedstring.h"
#include "values/bistringvalue.h"
#include "values/bitextchars.h"
#include "values/bivariant.h"

// Built-in #173, the Like operator on two Variants.

namespace {

constexpr int32_t kInvalidPattern = 93;

}  // namespace

VARIANT* ZbiBuiltIn_Like(VARIANT* result, VARIANT text, VARIANT pattern) {
  ScopedVariant ownedText, ownedPattern;
  ownedText.value = text;
  ownedPattern.value = pattern;
  // The result is made Empty before any exit, so the invalid-pattern path leaves a valid Variant
  // too.
  VariantInit(result);
  // Null has to be handled before the string conversions below.
  if (text.vt == VT_NULL || pattern.vt == VT_NULL) {
    SetNull(result);
    return result;
  }
  ScopedString subject(VariantToString(&ownedText.value, true));
  ScopedString form(VariantToString(&ownedPattern.value, true));
  bool foldCase = RunTimeHooks.compareTextQuery();
  LikeMatch match = SingleBytePage() ? MatchPattern(subject.Text(), form.Text(), foldCase)
                                     : MatchPatternWide(subject.Text(), form.Text(), foldCase);
  if (match == LikeMatch::InvalidPattern) {
    RaiseError(kInvalidPattern);
    return result;
  }
  result->vt = VT_I2;
  result->iVal = match == LikeMatch::Match ? VARIANT_TRUE : VARIANT_FALSE;
  return result;
}
