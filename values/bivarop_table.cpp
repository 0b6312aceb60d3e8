/*
 * Chooses the routine that carries out a Variant operator from the types of its operands. Two
 * tables of function pointers, one for binary and one for unary operators, are filled at compile
 * time by running ordered rules over every pair of block and types; the first rule that matches
 * wins, so moving a rule changes results. At run time the entry points check the operator code and
 * the types, compute an index and call the routine found there, which gets the caller's result and
 * operands.
 */
#include <algorithm>
#include <array>

#include "values/bivariant.h"
#include "values/bivarop.h"
#include "values/bivarop_internal.h"

using namespace varop;

namespace {

// VT_UNKNOWN is 13, so types 0 to 13 serve directly as indexes; ErrorOfType must stop higher ones
// before a lookup.
constexpr int kTypes = VT_UNKNOWN + 1;
constexpr int kUnaryRows = 4;
constexpr int kBinaryBlocks = 9;  // codes 8 to 13 share block 8
constexpr int kCompareBlock = 8;

constexpr bool IsObjectLike(int vt) {
  return vt == VT_DISPATCH || vt == VT_VARIANT || vt == VT_UNKNOWN;
}
constexpr bool IsWhole(int vt) { return vt == VT_I2 || vt == VT_I4; }
constexpr bool IsDoubleLike(int vt) { return vt == VT_R8 || vt == VT_DATE; }
// Integer, Long, Single, Double, Currency and Date.
constexpr bool IsNumber(int vt) { return vt >= VT_I2 && vt <= VT_DATE; }
// Single, Double and Currency: checked to fit 32 bits under Null And.
constexpr bool IsFloating(int vt) { return vt == VT_R4 || vt == VT_R8 || vt == VT_CY; }
// Tests one order only, so callers ask twice with the operands swapped. A Long is excluded:
// SingleOf reads fltVal for anything but an Integer, and a Single cannot hold every Long (16777217
// would become 16777216).
constexpr bool IsSingleWith(int a, int b) { return a == VT_R4 && (b == VT_R4 || b == VT_I2); }

// Null on the left.
constexpr BinaryRoutine LeftNullRule(int block, int right) {
  // Empty counts as 0, and 0 And an unknown value is still 0, so the result need not be Null.
  if (block == VarOpAnd && right == VT_EMPTY) return LongZero;
  if (block == VarOpAnd && IsFloating(right)) return NullAndRight;
  if (block == VarOpOr && IsNumber(right)) return NullOrRight;
  if (block == VarOpOr && right == VT_BSTR) return RightStringToNumber;
  if (block == VarOpImp && IsNumber(right)) return NullImpRight;
  return NullResult;
}

// Null on the right, the left not Null.
constexpr BinaryRoutine RightNullRule(int block, int left) {
  if (block == VarOpAnd && left == VT_EMPTY) return LongZero;
  if (block == VarOpAnd && IsFloating(left)) return NullAndLeft;
  if (block == VarOpOr && IsNumber(left)) return NullOrLeft;
  if (block == VarOpOr && left == VT_BSTR) return LeftStringToNumber;
  // Imp is (Not left) Or right; with Empty as 0 on the left, every bit is set whatever Null stands
  // for.
  if (block == VarOpImp && left == VT_EMPTY) return LongMinusOne;
  if (block == VarOpImp && IsNumber(left)) return LeftImpNull;
  return NullResult;
}

// Two numbers (Integer, Long, Single, Double, Currency, Date).
constexpr BinaryRoutine NumberRule(int block, int l, int r) {
  bool currency = l == VT_CY || r == VT_CY;
  // With two Currencies this is VT_CY as well, hence the extra VT_CY tests below.
  int other = l == VT_CY ? r : l;
  switch (block) {
    case VarOpAdd:
    case VarOpSubtract:
      // Stands before the Double test, so Currency plus Double stays a Currency sum.
      if (currency) return other == VT_DATE ? Numeric<AddDouble> : Numeric<AddCurrency>;
      if (IsDoubleLike(l) || IsDoubleLike(r)) return Numeric<AddDouble>;
      // Must precede the IsWhole test, which also accepts two Integers and would give a Long.
      if (l == VT_I2 && r == VT_I2) return Numeric<AddInteger>;
      if (IsWhole(l) && IsWhole(r)) return Numeric<AddLong>;
      if (IsSingleWith(l, r) || IsSingleWith(r, l)) return Numeric<AddSingle>;
      return Numeric<AddLongSingle>;
    case VarOpMultiply:
      if (currency)
        return IsWhole(other) || other == VT_CY ? Numeric<MultiplyCurrency> : Numeric<MultiplyDouble>;
      if (IsDoubleLike(l) || IsDoubleLike(r)) return Numeric<MultiplyDouble>;
      if (l == VT_I2 && r == VT_I2) return Numeric<MultiplyInteger>;
      if (IsWhole(l) && IsWhole(r)) return Numeric<MultiplyLong>;
      if (IsSingleWith(l, r) || IsSingleWith(r, l)) return Numeric<MultiplySingle>;
      return Numeric<MultiplyLongSingle>;
    case kCompareBlock:
      if (currency)
        return IsWhole(other) || other == VT_CY ? Numeric<CompareCurrency>
                                                : Numeric<CompareCurrencyDouble>;
      if ((l == VT_R4 && IsDoubleLike(r)) || (r == VT_R4 && IsDoubleLike(l)))
        return Numeric<CompareSingleDouble>;
      if (IsWhole(l) && IsWhole(r)) return Numeric<CompareLong>;
      if (IsSingleWith(l, r) || IsSingleWith(r, l)) return Numeric<CompareSingle>;
      // Left here are pairs such as Long with Single or Date with Double, whose values a Double
      // holds exactly.
      return Numeric<CompareDouble>;
    default:
      return Numeric<Bitwise>;
  }
}

// The routine of a binary block for a pair of types, by the rules in order.
constexpr BinaryRoutine SelectBinary(int block, int l, int r) {
  // Comes before the Null rules, so an Error with Null is a mismatch and not Null.
  if (l == VT_ERROR || r == VT_ERROR)
    return l == r && block == kCompareBlock ? CompareErrors : TypeMismatch;
  // Comes before the object rule, so Null with an object-like type follows the Null rules and is
  // no mismatch.
  if (l == VT_NULL) return LeftNullRule(block, r);
  if (r == VT_NULL) return RightNullRule(block, l);
  if (l == VT_EMPTY && r == VT_EMPTY) return BothEmpty;
  if (block == VarOpAnd &&
      ((l == VT_EMPTY && IsWhole(r)) || (r == VT_EMPTY && (IsWhole(l) || l == VT_BOOL))))
    return LongZero;
  if (l == VT_EMPTY) return IsObjectLike(r) ? TypeMismatch : LeftEmptyToZero;
  if (r == VT_EMPTY) return IsObjectLike(l) ? TypeMismatch : RightEmptyToZero;
  if (IsObjectLike(l) || IsObjectLike(r)) return TypeMismatch;
  // Stands ahead of the text rules, so a String compared with a Boolean is taken as a number.
  if (l == VT_BOOL || r == VT_BOOL) {
    if (l == VT_BSTR) return LeftStringToNumber;
    if (r == VT_BSTR) return RightStringToNumber;
    return InternalError;  // Variant loads turn Booleans into Integers
  }
  if (l == VT_BSTR && r == VT_BSTR) {
    if (block == VarOpAdd) return Concatenate;
    if (block == kCompareBlock) return CompareTexts;
    return LeftStringToNumber;
  }
  if (l == VT_BSTR || r == VT_BSTR) {
    if (block == kCompareBlock) return StringWithNumber;
    // Depends on the numbering of the operator codes: only blocks up to VarOpSubtract read the
    // text as Currency; the others read it as a plain number.
    bool currencyText = block <= VarOpSubtract && (l == VT_CY || r == VT_CY);
    if (l == VT_BSTR) return currencyText ? LeftStringToCurrency : LeftStringToNumber;
    return currencyText ? RightStringToCurrency : RightStringToNumber;
  }
  return NumberRule(block, l, r);
}

constexpr UnaryRoutine SelectUnary(int row, int vt) {
  if (vt == VT_DISPATCH || vt == VT_ERROR || vt == VT_VARIANT || vt == VT_UNKNOWN)
    return UnaryMismatch;
  if (vt == VT_BSTR) {
    // Indexed by row, so the order must follow the unary operator codes, as in kBoolean below.
    constexpr UnaryRoutine kString[] = {NegateString, SignString, AbsString, NotString};
    return kString[row];
  }
  if (vt == VT_BOOL) {
    constexpr UnaryRoutine kBoolean[] = {NegateBoolean, SignBoolean, AbsBoolean, NotBoolean};
    return kBoolean[row];
  }
  if (vt == VT_EMPTY) return row == VarOpNot ? NumericUnary<NotEmpty> : NumericUnary<IntegerZero>;
  if (vt == VT_NULL) return row == VarOpSign ? UnaryInvalidNull : NumericUnary<UnaryNull>;
  switch (row) {  // a number
    case VarOpNegate: return NumericUnary<Negate>;
    case VarOpSign: return NumericUnary<Sign>;
    case VarOpAbs: return NumericUnary<Abs>;
    // NotByLong is not wrapped in NumericUnary, so it receives the operand itself, not yet
    // emptied.
    default: return IsWhole(vt) ? NumericUnary<NotWhole> : NotByLong;  // VarOpNot
  }
}

// 4 unary rows of 14 entries (row x 14 + vt).
constexpr auto kUnaryTable = [] {
  std::array<UnaryRoutine, kUnaryRows * kTypes> table{};
  for (int row = 0; row < kUnaryRows; ++row)
    for (int vt = 0; vt < kTypes; ++vt) table[row * kTypes + vt] = SelectUnary(row, vt);
  return table;
}();

// 9 binary blocks of 14 x 14 entries (block x 196 + left x 14 + right).
constexpr auto kBinaryTable = [] {
  std::array<BinaryRoutine, kBinaryBlocks * kTypes * kTypes> table{};
  for (int block = 0; block < kBinaryBlocks; ++block)
    for (int l = 0; l < kTypes; ++l)
      for (int r = 0; r < kTypes; ++r)
        table[(block * kTypes + l) * kTypes + r] = SelectBinary(block, l, r);
  return table;
}();

// 0 when the type has an entry in the table; else the error it raises: 13
// for an object reference, 51 for anything else.
int32_t ErrorOfType(VARTYPE vt) {
  if (vt < kTypes) return 0;
  return vt == VT_OBJECTREF ? 13 : 51;
}

}  // namespace

void VariantBinaryOperator(int32_t code, VARIANT* result, VARIANT* left, VARIANT* right) {
  int32_t leftError = ErrorOfType(left->vt);
  int32_t rightError = ErrorOfType(right->vt);
  if (code < VarOpAdd || code > VarOpNotEqual) return Fail(result, left, right, 51);
  // When both types are bad, the larger number wins: an object reference (13) beside an unknown
  // type gives 51.
  if (leftError || rightError) return Fail(result, left, right, std::max(leftError, rightError));
  int block = std::min<int32_t>(code, kCompareBlock);
  // The routine gets the original code, since the shared block no longer tells the comparisons
  // apart. Code 10 with a Long (3) and a Double (5) uses block 8: (8 x 14 + 3) x 14 + 5 = entry
  // 1615.
  kBinaryTable[(block * kTypes + left->vt) * kTypes + right->vt](code, result, left, right);
}

void VariantUnaryOperator(int32_t row, VARIANT* result, VARIANT* operand) {
  int32_t error = ErrorOfType(operand->vt);
  // A bad row overrides a type error of 13, and must be caught before the row is used as an index.
  if (row < VarOpNegate || row > VarOpNot) error = 51;
  // Fail expects two operands, so the single one is passed twice.
  if (error) return Fail(result, operand, operand, error);
  kUnaryTable[row * kTypes + operand->vt](result, operand);
}
