#include "runtime/bichoice_builtins.h"

#include <string>

#include "foundation/zuerror.h"
#include "runtime/bichoice.h"
#include "values/bistringvalue.h"
#include "values/bivarcoerce.h"
#include "values/bivariant.h"

namespace {

// The Variants of count value-stack cells, from first downwards, cleared
// when the scope ends; a value taken out of its cell is no longer there.
class OwnedCells {
public:
  OwnedCells(ValueCell* first, int32_t count) : first_(first), count_(count > 0 ? count : 0) {}
  ~OwnedCells() {
    for (int32_t i = 0; i < count_; ++i) ClearVariant(&At(i));
  }
  OwnedCells(const OwnedCells&) = delete;
  OwnedCells& operator=(const OwnedCells&) = delete;

  VARIANT& At(int32_t i) { return (first_ - i)->variant; }
  VARIANT Take(int32_t i) {
    VARIANT value = At(i);
    VariantInit(&At(i));
    return value;
  }

private:
  ValueCell* first_;
  int32_t count_;
};

VARIANT Null() {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_NULL;
  return value;
}

VARIANT* Deliver(VARIANT* result, const VARIANT& value) {
  *result = value;
  return result;
}

// The truth of a condition other than a String: Empty and Null are false,
// a number (types 2 to 7, Boolean) is true unless zero; other types raise
// error 51.
bool ValueTruth(const VARIANT& condition) {
  switch (condition.vt) {
    case VT_EMPTY:
    case VT_NULL:
      return false;
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BOOL: {
      VARIANT number = condition;  // a number owns nothing
      return VariantIsTrue(&number);
    }
    default:
      RaiseError(51);
      return false;
  }
}

// IIf: a String is true unless empty.
bool IIfTruth(const VARIANT& condition) {
  if (condition.vt == VT_BSTR) return SysStringLen(condition.bstrVal) != 0;
  return ValueTruth(condition);
}

// Switch: a String is false when it converts to the Long 0, true otherwise
// (also when it does not convert).
bool SwitchTruth(const VARIANT& condition) {
  if (condition.vt != VT_BSTR) return ValueTruth(condition);
  VARIANT number;
  VariantInit(&number);
  return VariantChangeType(&number, &condition, VT_I4) != S_OK || number.lVal != 0;
}

}  // namespace

VARIANT* ZbiBuiltIn_Choose(VARIANT* result, int16_t count, int16_t index, ValueCell* firstChoice) {
  VARIANT chosen = Null();
  {
    OwnedCells choices(firstChoice, count);
    int32_t choice = ChooseSelect(index, count);
    if (choice >= 0) chosen = choices.Take(choice);
  }
  return Deliver(result, chosen);
}

VARIANT* ZbiBuiltIn_IIf(VARIANT* result, VARIANT condition, VARIANT ifTrue, VARIANT ifFalse) {
  ScopedVariant test, yes, no;
  test.value = condition;
  yes.value = ifTrue;
  no.value = ifFalse;
  ScopedVariant& chosen = IIfTruth(test.value) ? yes : no;
  VARIANT value = chosen.value;
  VariantInit(&chosen.value);
  return Deliver(result, value);
}

VARIANT* ZbiBuiltIn_Switch(VARIANT* result, int16_t count, ValueCell* firstArgument) {
  VARIANT chosen = Null();
  {
    OwnedCells arguments(firstArgument, count);
    int32_t pair =
        SwitchSelect(count, [&](int32_t p) { return SwitchTruth(arguments.At(2 * p)); });
    if (pair >= 0) chosen = arguments.Take(2 * pair + 1);
  }
  return Deliver(result, chosen);
}

VARIANT* ZbiBuiltIn_Partition(VARIANT* result, VARIANT number, VARIANT start, VARIANT stop,
                              VARIANT interval) {
  ScopedVariant arguments[4];
  arguments[0].value = number;
  arguments[1].value = start;
  arguments[2].value = stop;
  arguments[3].value = interval;
  VARIANT answer;
  VariantInit(&answer);
  for (const ScopedVariant& argument : arguments) {
    if (argument.value.vt != VT_NULL) continue;
    if (RunTimeHooks.strictQuery()) RaiseError(94);
    return Deliver(result, Null());
  }
  int32_t longs[4];
  for (int i = 0; i < 4; ++i) {
    ChangeVariantType(&arguments[i].value, &arguments[i].value, VT_I4);
    if (arguments[i].value.vt != VT_I4) return Deliver(result, answer);  // the raise returned
    longs[i] = arguments[i].value.lVal;
  }
  std::string text = PartitionText(longs[0], longs[1], longs[2], longs[3]);
  StringToVariant(&answer, text.data(), static_cast<uint32_t>(text.size()));
  return Deliver(result, answer);
}
