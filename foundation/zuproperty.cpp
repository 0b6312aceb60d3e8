/*
 * Picks one value of a property by key and lets the derived class turn it into text.
 */
#include "foundation/zuproperty.h"

void ZuProperty::GetValueText(ZuString& out, int32_t key) const {
  const ZuPropertyValue* found = nullptr;
  if (key == -1) {
    // Without values the index is -1, for which GetAt answers NULL, so the result is the empty
    // text.
    found = static_cast<const ZuPropertyValue*>(values_.GetAt(values_.Count() - 1));
  } else {
    for (int32_t i = 0; i < values_.Count() && !found; ++i) {
      const auto* value = static_cast<const ZuPropertyValue*>(values_.GetAt(i));
      if (value && value->Key() == key) found = value;
    }
  }
  if (!found) {
    out.Assign(ZuString());
    return;
  }
  ZuTypedValue typed;
  found->WriteTypedValue(typed);
  ZuString text;
  FormatValueText(typed, text);
  out.Assign(text);
}
