/*
 * Runs the arithmetic and joining instructions on the evaluator's stack of value cells. A handler
 * finds its operands from the stack top, takes the operand type from the opcode's distance to its
 * family's base, and hands the work to a checked helper for that type. Failures reported as a
 * status, zero divisors and whole-number overflow become raised errors here.
 * InstallArithmeticInstructions at the end ties each handler to the operand types it serves, and
 * the default branches of the handlers rely on those lists.
 */
#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/zuerror.h"
#include "interpreter/bievdata_internal.h"
#include "interpreter/bievops_internal.h"
#include "symbols/opcodes.h"
#include "values/bicheckedarith.h"
#include "values/bicurrency.h"
#include "values/bimath.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"
#include "values/bivarop.h"

// The arithmetic operators: the right operand is popped and the result
// left in the left operand's cell; unary operators work in place.

namespace {

void RaiseIf(bool failed, int32_t error) {
  if (failed) RaiseError(error);
}

// The zero-divisor error: 0 / 0 overflows, anything else divides by zero.
void RaiseZeroDivisor(bool zeroDividend) {
  // The caller decides what counts as a zero dividend, so Integer and Long division can differ for
  // 0 / 0.
  RaiseError(zeroDividend ? kValueAboveRange : kDivisionByZero);
}

using VariantBinary = void (*)(VARIANT*, VARIANT*, VARIANT*);

// The Variant members of every binary family: the table's routine for the
// operation on the two cells.
void VariantOperation(ValueCell* left, int32_t code) {
  // The left cell is both operand and destination, so the result already lies where the next
  // instruction finds it.
  VariantBinaryOperator(code, &left->variant, &left->variant, &left[1].variant);
}

void CheckedInteger(int32_t (*op)(int16_t, int16_t, int16_t*), ValueCell* left) {
  // A nonzero status from op means the result does not fit: 30000 + 30000 is 60000, above the
  // Integer limit of 32767, and raises kValueAboveRange.
  RaiseIf(op(left->integer, left[1].integer, &left->integer) != 0, kValueAboveRange);
}
void CheckedLong(int32_t (*op)(int32_t, int32_t, int32_t*), ValueCell* left) {
  RaiseIf(op(left->longValue, left[1].longValue, &left->longValue) != 0, kValueAboveRange);
}
void CheckedSingle(int32_t (*op)(float*, float, float), ValueCell* left) {
  // The floating helpers take the result pointer first and return a status that can also mean a
  // value below range, hence CheckFloatResult instead of RaiseIf.
  CheckFloatResult(op(&left->single, left->single, left[1].single));
}
void CheckedDouble(int32_t (*op)(double*, double, double), ValueCell* left) {
  CheckFloatResult(op(&left->doubleValue, left->doubleValue, left[1].doubleValue));
}

// An opcode is its family's base plus the operand's type code, so the difference can be compared
// directly with the kType constants.
int32_t TypeOf(const EvalRegisters& r, int32_t base) { return r.opcode - base; }

// A new temporary String of both texts; temporary operands are freed.
void ConcatenateStrings(ValueCell* left) {
  BiString a = left->string, b = left[1].string;
  // The lengths are masked because their words also carry flag bits, and added in 64 bits so that
  // the sum cannot wrap before it is compared with the limit.
  uint64_t total = static_cast<uint64_t>(a.length & BiStringLengthMask) + (b.length & BiStringLengthMask);
  BiString joined{};
  bool tooLong = total > BiStringLengthMask;
  if (!tooLong) joined = AllocString(static_cast<uint32_t>(total));
  if (!tooLong && total > 0) {
    std::memcpy(joined.text, a.text, a.length & BiStringLengthMask);
    std::memcpy(joined.text + (a.length & BiStringLengthMask), b.text, b.length & BiStringLengthMask);
    // Marks the text as one that its consumer must free. An empty result stays unmarked.
    joined.length |= BiStringTemporary;
  }
  // The operands may be freed only after both texts are copied. The unmasked lengths are passed
  // because the temporary flag in them tells whether the text is to be freed.
  FreeTemporaryString(a.text, a.length);
  FreeTemporaryString(b.text, b.length);
  left->string = joined;
  if (tooLong) {
    // The cell gets a valid empty String before the error goes out, so it no longer refers to the
    // operand text just released.
    left->string = {SharedEmptyText(), 0, 0};
    RaiseError(kCannotAllocateString);
  }
}

// The operand as text; when it has none (an object without a default
// property, say) the other operand is cleared too before the error goes on.
void OperandToText(VARIANT* operand, VARIANT* other) {
  if (operand->vt == VT_BSTR) return;
  try {
    VariantToText(operand, operand);
  } catch (...) {
    ClearVariant(other);
    throw;
  }
}

// &: Null gives the other operand; other non-Strings are made text first.
void ConcatenateVariants(ValueCell* left) {
  VARIANT* a = &left->variant;
  VARIANT* b = &left[1].variant;
  // The left operand stays as it is and is not made text: 5 & Null leaves the number 5. With two
  // Nulls the result is Null.
  if (b->vt == VT_NULL) return;
  if (a->vt == VT_NULL) {
    *a = *b;
    return;
  }
  OperandToText(a, b);
  // The operands are swapped here, so a failure on the right one clears the left one, which may
  // already hold newly made text.
  OperandToText(b, a);
  // Both operands are text by now, so the Variant addition joins them: 1 & 2 gives "12", not 3.
  VariantBinaryOperator(VarOpAdd, a, a, b);
}

bool Concatenate(EvalRegisters& r) {
  // Popping moves top down by one, and left is the cell below the popped one. With top at index 5,
  // top becomes 4, left is cell 3 and left[1], the right operand, is cell 4, still readable
  // because nothing has been pushed over it.
  ValueCell* left = (r.top -= 1) - 1;
  if (TypeOf(r, kOpFamilyConcat) == kTypeVariant) {
    ConcatenateVariants(left);
  } else if (!AppendToStoredString(r, left)) {
    // Reached only when the append in place returned false, which it does before changing either
    // operand. When it succeeds it has also done the following store, moved pc past it and popped
    // left, so nothing may touch the cell afterwards.
    ConcatenateStrings(left);
  }
  return true;
}

bool Add(EvalRegisters& r) {
  ValueCell* left = (r.top -= 1) - 1;
  switch (TypeOf(r, kOpFamilyAdd)) {
    case kTypeInteger: CheckedInteger(CheckedIntegerAdd, left); break;
    case kTypeLong: CheckedLong(CheckedLongAdd, left); break;
    case kTypeSingle: CheckedSingle(SingleAdd, left); break;
    case kTypeDouble: CheckedDouble(DoubleAdd, left); break;
    // The Currency helpers return the value itself, so there is no status to check here.
    case kTypeCurrency: left->currency = CurrencyAdd(left->currency, left[1].currency); break;
    case kTypeString:
      // As in Concatenate, a successful append leaves no result on the stack.
      if (!AppendToStoredString(r, left)) ConcatenateStrings(left);
      break;
    default: VariantOperation(left, VarOpAdd); break;
  }
  return true;
}

bool Subtract(EvalRegisters& r) {
  ValueCell* left = (r.top -= 1) - 1;
  switch (TypeOf(r, kOpFamilySubtract)) {
    case kTypeInteger: CheckedInteger(CheckedIntegerSubtract, left); break;
    case kTypeLong: CheckedLong(CheckedLongSubtract, left); break;
    case kTypeSingle: CheckedSingle(SingleSubtract, left); break;
    case kTypeDouble: CheckedDouble(DoubleSubtract, left); break;
    case kTypeCurrency: left->currency = CurrencySubtract(left->currency, left[1].currency); break;
    default: VariantOperation(left, VarOpSubtract); break;
  }
  return true;
}

bool Multiply(EvalRegisters& r) {
  ValueCell* left = (r.top -= 1) - 1;
  switch (TypeOf(r, kOpFamilyMultiply)) {
    case kTypeInteger: CheckedInteger(CheckedIntegerMultiply, left); break;
    case kTypeLong: CheckedLong(CheckedLongMultiply, left); break;
    case kTypeSingle: CheckedSingle(SingleMultiply, left); break;
    case kTypeDouble: CheckedDouble(DoubleMultiply, left); break;
    case kTypeCurrency: left->currency = CurrencyMultiply(left->currency, left[1].currency); break;
    default: VariantOperation(left, VarOpMultiply); break;
  }
  return true;
}

// Whole-number Mod: the remainder with the dividend's sign; -1 always gives 0.
template <typename T>
T WholeMod(T a, T b) {
  if (b == 0) {
    RaiseError(kDivisionByZero);
    return 0;
  }
  // The most negative Long % -1 is undefined in C++, so -1 never reaches the operator. Otherwise
  // the sign follows the dividend: -7 Mod 3 gives -1.
  return b == -1 ? 0 : static_cast<T>(a % b);
}

template <typename T>
T FloatMod(T a, T b) {
  // Unlike division, a zero dividend makes no difference here: 0 Mod 0 also raises
  // kDivisionByZero.
  if (b == 0) RaiseError(kDivisionByZero);
  // fmod keeps fractions and the dividend's sign: -5.5 Mod 2 gives -1.5.
  return std::fmod(a, b);
}

bool Mod(EvalRegisters& r) {
  ValueCell* left = (r.top -= 1) - 1;
  switch (TypeOf(r, kOpFamilyMod)) {
    case kTypeInteger: left->integer = WholeMod(left->integer, left[1].integer); break;
    case kTypeLong: left->longValue = WholeMod(left->longValue, left[1].longValue); break;
    case kTypeSingle: left->single = FloatMod(left->single, left[1].single); break;
    case kTypeDouble: left->doubleValue = FloatMod(left->doubleValue, left[1].doubleValue); break;
    case kTypeCurrency:
      if (left[1].currency == 0) RaiseError(kDivisionByZero);
      left->currency = CurrencyMod(left->currency, left[1].currency);
      break;
    default: VariantMod(&left->variant, &left->variant, &left[1].variant); break;
  }
  return true;
}

// Whole-number division truncates; the most negative value by -1 overflows.
template <typename T>
T WholeDivide(T a, T b, bool zeroByZeroOverflows) {
  if (b == 0) {
    RaiseZeroDivisor(zeroByZeroOverflows && a == 0);
    return 0;
  }
  // Must come before the negation below, as the positive counterpart does not fit: -32768 / -1
  // would be 32768 in an Integer.
  if (a == std::numeric_limits<T>::min() && b == -1) RaiseError(kValueAboveRange);
  return b == -1 ? static_cast<T>(-a) : static_cast<T>(a / b);
}

bool Divide(EvalRegisters& r) {
  ValueCell* left = (r.top -= 1) - 1;
  switch (TypeOf(r, kOpFamilyDivide)) {
    // The last argument makes Integer 0 / 0 raise kValueAboveRange, while Long 0 / 0 in the next
    // case raises kDivisionByZero. The quotient keeps the operand type, so 7 / 2 gives 3.
    case kTypeInteger: left->integer = WholeDivide(left->integer, left[1].integer, true); break;
    case kTypeLong: left->longValue = WholeDivide(left->longValue, left[1].longValue, false); break;
    case kTypeSingle:
      // The comparison also matches negative zero, and such divisors never reach SingleDivide.
      if (left[1].single == 0) RaiseZeroDivisor(left->single == 0);
      else CheckedSingle(SingleDivide, left);
      break;
    case kTypeDouble:
      if (left[1].doubleValue == 0) RaiseZeroDivisor(left->doubleValue == 0);
      else CheckedDouble(DoubleDivide, left);
      break;
    case kTypeCurrency:
      if (left[1].currency == 0) RaiseZeroDivisor(left->currency == 0);
      else left->currency = CurrencyDivide(left->currency, left[1].currency);
      break;
    default: VariantDivide(&left->variant, &left->variant, &left[1].variant); break;
  }
  return true;
}

bool IntDivide(EvalRegisters& r) {
  ValueCell* left = (r.top -= 1) - 1;
  // No type switch is needed, since this family is installed for Variant operands only.
  VariantIntegerDivide(&left->variant, &left->variant, &left[1].variant);
  return true;
}

bool Power(EvalRegisters& r) {
  ValueCell* left = (r.top -= 1) - 1;
  if (TypeOf(r, kOpFamilyPower) == kTypeDouble) {
    left->doubleValue = CheckedPower(left->doubleValue, left[1].doubleValue);
  } else {
    VariantPower(&left->variant, &left->variant, &left[1].variant);
  }
  return true;
}

// Negation and Abs of the most negative whole number overflow.
template <typename T>
T CheckedNegate(T value) {
  if (value == std::numeric_limits<T>::min()) RaiseError(kValueAboveRange);
  return static_cast<T>(-value);
}

template <typename T>
int16_t SignOf(T value) {
  // The two comparisons give 0 or 1 each: -5 yields 0 - 1 = -1, and 0 yields 0 - 0 = 0.
  return static_cast<int16_t>((value > 0) - (value < 0));
}

void VariantUnary(ValueCell* cell, int32_t row) {
  VariantUnaryOperator(row, &cell->variant, &cell->variant);
}

bool Negate(EvalRegisters& r) {
  ValueCell* cell = r.top - 1;
  switch (TypeOf(r, kOpFamilyNegate)) {
    case kTypeInteger: cell->integer = CheckedNegate(cell->integer); break;
    case kTypeLong: cell->longValue = CheckedNegate(cell->longValue); break;
    // Floating types hold the same range on both sides of zero, so negating them needs no check.
    case kTypeSingle: cell->single = -cell->single; break;
    case kTypeDouble: cell->doubleValue = -cell->doubleValue; break;
    case kTypeCurrency: cell->currency = CurrencyNegate(cell->currency); break;
    default: VariantUnary(cell, VarOpNegate); break;
  }
  return true;
}

bool Sign(EvalRegisters& r) {
  ValueCell* cell = r.top - 1;
  int32_t type = TypeOf(r, kOpFamilySgn);
  if (type == kTypeVariant) {
    VariantUnary(cell, VarOpSign);
    return true;
  }
  // The sign is worked out before the cell is cleared, because the operand and the Integer result
  // share the same storage.
  int16_t sign = 0;
  switch (type) {
    case kTypeInteger: sign = SignOf(cell->integer); break;
    case kTypeLong: sign = SignOf(cell->longValue); break;
    case kTypeSingle: sign = SignOf(cell->single); break;
    case kTypeDouble: sign = SignOf(cell->doubleValue); break;
    // Only Currency arrives here: Variant has returned above and the installed list has no other
    // type.
    default: sign = CurrencySign(cell->currency); break;
  }
  *cell = {};
  cell->integer = sign;
  return true;
}

template <typename T>
T CheckedAbs(T value) {
  // Only negative values are negated, so the overflow check matters just for the minimum: Abs of
  // -32768 raises kValueAboveRange.
  return value < 0 ? CheckedNegate(value) : value;
}

bool Abs(EvalRegisters& r) {
  ValueCell* cell = r.top - 1;
  switch (TypeOf(r, kOpFamilyAbs)) {
    case kTypeInteger: cell->integer = CheckedAbs(cell->integer); break;
    case kTypeLong: cell->longValue = CheckedAbs(cell->longValue); break;
    case kTypeSingle: cell->single = std::fabs(cell->single); break;
    case kTypeDouble: cell->doubleValue = std::fabs(cell->doubleValue); break;
    case kTypeCurrency: cell->currency = CurrencyAbs(cell->currency); break;
    default: VariantUnary(cell, VarOpAbs); break;
  }
  return true;
}

}  // namespace

void CheckFloatResult(int32_t result) {
  // Any result other than 1 or 2 passes without an error. The helper has been given the cell to
  // write to before this check runs.
  if (result == 1) RaiseError(kValueAboveRange);
  if (result == 2) RaiseError(kValueBelowRange);
}

void InstallArithmeticInstructions() {
  // Each list must match the cases of its handler, because a type without a case falls into the
  // default branch and would be read as a Variant, or as Currency in Sign.
  constexpr auto V = kTypeVariant, I = kTypeInteger, L = kTypeLong, S = kTypeSingle,
                 D = kTypeDouble, C = kTypeCurrency, T = kTypeString;
  InstallFamily(kOpFamilyConcat, {V, T}, Concatenate);
  InstallFamily(kOpFamilyAdd, {V, I, L, S, D, C, T}, Add);
  InstallFamily(kOpFamilySubtract, {V, I, L, S, D, C}, Subtract);
  InstallFamily(kOpFamilyMultiply, {V, I, L, S, D, C}, Multiply);
  InstallFamily(kOpFamilyMod, {V, I, L, S, D, C}, Mod);
  InstallFamily(kOpFamilyIntDivide, {V}, IntDivide);
  InstallFamily(kOpFamilyDivide, {V, I, L, S, D, C}, Divide);
  // Power has no whole-number, Single or Currency form here, so its handler tells only Double from
  // Variant.
  InstallFamily(kOpFamilyPower, {V, D}, Power);
  InstallFamily(kOpFamilyNegate, {V, I, L, S, D, C}, Negate);
  InstallFamily(kOpFamilySgn, {V, I, L, S, D, C}, Sign);
  InstallFamily(kOpFamilyAbs, {V, I, L, S, D, C}, Abs);
}
