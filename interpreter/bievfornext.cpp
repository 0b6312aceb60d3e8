#include <cstring>

#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "interpreter/bievdata_internal.h"
#include "interpreter/bievfor_internal.h"
#include "symbols/bisym_objects.h"
#include "symbols/opcodes.h"
#include "values/bicheckedarith.h"
#include "values/bicurrency.h"
#include "values/bivariant.h"
#include "values/bivarop.h"

// Next: advances a For loop's counter by 1, or by the step the frame holds,
// and jumps back to the body while the counter has not passed the limit: a
// step of 0 or more goes on while counter <= limit, a negative one while
// counter >= limit. The limit and the step are frame locals of the
// counter's type.

namespace {

constexpr int32_t kFloatOverflow = 1;  // the checked adders' overflow result

template <typename T>
T Read(const void* address) {
  T value;
  std::memcpy(&value, address, sizeof(T));
  return value;
}

template <typename T>
void Write(void* address, T value) {
  std::memcpy(address, &value, sizeof(T));
}

template <typename T>
bool GoesOn(T counter, T limit, T step) {
  return step >= 0 ? counter <= limit : counter >= limit;
}

// Integer and Long: a sum out of the type's range raises 6 and leaves the
// counter as it was.
template <typename T, int32_t (*kAdd)(T, T, T*)>
bool AdvanceWhole(void* counter, const void* limit, const void* step) {
  T by = step ? Read<T>(step) : T{1};
  T value;
  if (kAdd(Read<T>(counter), by, &value)) RaiseError(kValueAboveRange);
  Write(counter, value);
  return GoesOn(value, Read<T>(limit), by);
}

// Single and Double: a sum beyond the type's range raises 6 and leaves the
// counter as it was; a sum in the denormal range is kept as it comes.
template <typename T, int32_t (*kAdd)(T*, T, T)>
bool AdvanceFloat(void* counter, const void* limit, const void* step) {
  T by = Read<T>(step);
  T from = Read<T>(counter);
  T value;
  int32_t outcome = kAdd(&value, from, by);
  if (outcome == kFloatOverflow) RaiseError(kValueAboveRange);
  if (outcome != 0) value = from + by;
  Write(counter, value);
  return GoesOn(value, Read<T>(limit), by);
}

bool AdvanceCurrency(void* counter, const void* limit, const void* step) {
  Currency by = Read<Currency>(step);
  Currency value = CurrencyAdd(Read<Currency>(counter), by);
  Write(counter, value);
  int32_t order = CurrencyCompare(value, Read<Currency>(limit));
  return CurrencySign(by) >= 0 ? order <= 0 : order >= 0;
}

// The sign of a Variant step through the Sgn row; Null raises 13.
int16_t VariantSign(const VARIANT& step) {
  VARIANT operand, sign;
  InitCopyVariant(&operand, &step);
  VariantInit(&sign);
  VariantUnaryOperator(VarOpSign, &sign, &operand);
  if (sign.vt == VT_NULL) RaiseError(kTypeMismatch);
  int16_t value = sign.iVal;
  ClearVariant(&sign);
  return value;
}

bool VariantGoesOn(const VARIANT& counter, const VARIANT& limit, int16_t sign) {
  if (sign == 0) return true;
  return VariantRelationHolds(sign > 0 ? VarOpLessEqual : VarOpGreaterEqual, counter, limit);
}

// An Integer counter with an Integer step: a sum beyond the Integer range
// becomes a Long when that ends the loop, and raises 6 otherwise.
bool AdvanceVariantInteger(VARIANT* counter, const VARIANT& limit, int16_t by) {
  int16_t sum;
  if (!CheckedIntegerAdd(counter->iVal, by, &sum)) {
    counter->iVal = sum;
    return VariantGoesOn(*counter, limit, by > 0 ? 1 : (by < 0 ? -1 : 0));
  }
  VARIANT wide;
  VariantInit(&wide);
  wide.vt = VT_I4;
  wide.lVal = counter->iVal + by;
  if (VariantGoesOn(wide, limit, by > 0 ? 1 : -1)) RaiseError(kValueAboveRange);
  *counter = wide;
  return false;
}

// A Variant counter: Empty raises 92. An Integer or Long counter with a
// step of its own type is added directly; any other pair goes through the
// Variant operators, and the step's sign (0 always goes on) chooses the
// comparison.
bool AdvanceVariant(void* counterAddress, const void* limitAddress, const void* stepAddress) {
  auto* counter = static_cast<VARIANT*>(counterAddress);
  const auto& limit = *static_cast<const VARIANT*>(limitAddress);
  VARIANT one;
  VariantInit(&one);
  one.vt = VT_I2;
  one.iVal = 1;
  const VARIANT& step = stepAddress ? *static_cast<const VARIANT*>(stepAddress) : one;
  if (counter->vt == VT_EMPTY) RaiseError(kForNotInitialized);
  if (counter->vt == VT_I2 && step.vt == VT_I2)
    return AdvanceVariantInteger(counter, limit, step.iVal);
  if (counter->vt == VT_I4 && step.vt == VT_I4) {
    int32_t sum;
    if (CheckedLongAdd(counter->lVal, step.lVal, &sum)) RaiseError(kValueAboveRange);
    counter->lVal = sum;
    return VariantGoesOn(*counter, limit, step.lVal > 0 ? 1 : (step.lVal < 0 ? -1 : 0));
  }
  VARIANT left, right, sum;
  InitCopyVariant(&left, counter);
  InitCopyVariant(&right, &step);
  VariantInit(&sum);
  VariantBinaryOperator(VarOpAdd, &sum, &left, &right);
  ClearVariant(counter);
  std::memcpy(counter, &sum, sizeof(VARIANT));
  return VariantGoesOn(*counter, limit, VariantSign(step));
}

bool Advance(int32_t type, void* counter, const void* limit, const void* step) {
  switch (type) {
    case kTypeInteger: return AdvanceWhole<int16_t, CheckedIntegerAdd>(counter, limit, step);
    case kTypeLong: return AdvanceWhole<int32_t, CheckedLongAdd>(counter, limit, step);
    case kTypeSingle: return AdvanceFloat<float, SingleAdd>(counter, limit, step);
    case kTypeDouble: return AdvanceFloat<double, DoubleAdd>(counter, limit, step);
    case kTypeCurrency: return AdvanceCurrency(counter, limit, step);
    case kTypeVariant: return AdvanceVariant(counter, limit, step);
    default: RaiseError(kInternalError); return false;
  }
}

// Where the family finds the counter: an address popped from the stack,
// a module variable's storage (its number), or a frame offset.
enum class CounterAt { Popped, Module, Frame };

template <int32_t kBase, CounterAt kWhere, bool kStepped>
bool Next(EvalRegisters& r) {
  void* counter;
  if constexpr (kWhere == CounterAt::Popped) {
    counter = (--r.top)->address;
  } else if constexpr (kWhere == CounterAt::Module) {
    counter = ObjectStorage(*r.pc++);
    if (!counter) RaiseError(kInternalError);
  } else {
    counter = r.locals + *r.pc++;
  }
  const uint8_t* limit = r.locals + *r.pc++;
  const uint8_t* step = kStepped ? r.locals + *r.pc++ : nullptr;
  int32_t label = *r.pc++;
  if (Advance(r.opcode - kBase, counter, limit, step)) r.pc = CurrentFrame()->codeBase + label;
  return true;
}

}  // namespace

void InstallForInstructions() {
  constexpr auto V = kTypeVariant, I = kTypeInteger, L = kTypeLong, S = kTypeSingle,
                 D = kTypeDouble, C = kTypeCurrency;
  constexpr auto P = CounterAt::Popped, M = CounterAt::Module, F = CounterAt::Frame;
  InstallFamily(kOpFamilyNextIndirect, {V, I, L}, Next<kOpFamilyNextIndirect, P, false>);
  InstallFamily(kOpFamilyNextModule, {V, I, L}, Next<kOpFamilyNextModule, M, false>);
  InstallFamily(kOpFamilyNextFrame, {V, I, L}, Next<kOpFamilyNextFrame, F, false>);
  InstallFamily(kOpFamilyNextStepIndirect, {V, I, L, S, D, C},
                Next<kOpFamilyNextStepIndirect, P, true>);
  InstallFamily(kOpFamilyNextStepModule, {V, I, L, S, D, C},
                Next<kOpFamilyNextStepModule, M, true>);
  InstallFamily(kOpFamilyNextStepFrame, {V, I, L, S, D, C}, Next<kOpFamilyNextStepFrame, F, true>);
}
