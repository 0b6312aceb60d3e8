/*
 * Runs the two-operand bitwise and comparison instructions, and the one-operand Not, on the
 * evaluation stack. Each small handler passes its family's base opcode to a shared routine, which
 * subtracts it from the current opcode to get the operand type. A two-operand instruction drops
 * the right cell and writes its result over the left one; Not rewrites the top cell. Variant
 * operands go to the Variant operator routines, while typed ones are worked out here. The install
 * function at the end ties the handlers to their opcodes and must run before those can be
 * dispatched to them.
 */
#include "foundation/zuerror.h"
#include "interpreter/bievdata_internal.h"
#include "interpreter/bievops_internal.h"
#include "interpreter/bievsupport.h"
#include "symbols/opcodes.h"
#include "values/bicurrency.h"
#include "values/bistrcompare.h"
#include "values/bivarop.h"

// The bitwise operators and the comparisons. Typed comparisons leave an
// Integer True (-1) or False (0) in the left cell.

namespace {

// The order matters: Compare adds the enumerator to VarOpLess to get the Variant operation code,
// so both lists must run in step.
enum Relation : int32_t { kLess, kLessEqual, kGreater, kGreaterEqual, kEqual, kNotEqual };

// Small integers are promoted to int by these operators, hence the cast back to T. An unlisted
// code falls into Imp: -1 Imp 0 gives ~(-1) | 0 = 0.
template <typename T>
T Bitwise(int32_t code, T a, T b) {
  switch (code) {
    case VarOpAnd: return static_cast<T>(a & b);
    case VarOpOr: return static_cast<T>(a | b);
    case VarOpXor: return static_cast<T>(a ^ b);
    case VarOpEqv: return static_cast<T>(~(a ^ b));
    default: return static_cast<T>(~a | b);  // Imp
  }
}

// One handler per bitwise family; the Variant operation code follows the family.
void RunBitwise(EvalRegisters& r, int32_t base, int32_t code) {
  // The right operand is popped but still readable as left[1], since nothing is pushed before it
  // is used.
  ValueCell* left = (r.top -= 1) - 1;
  switch (r.opcode - base) {
    case kTypeInteger: left->integer = Bitwise(code, left->integer, left[1].integer); break;
    case kTypeLong: left->longValue = Bitwise(code, left->longValue, left[1].longValue); break;
    case kTypeCurrency: left->currency = Bitwise(code, left->currency, left[1].currency); break;
    default: VariantBinaryOperator(code, &left->variant, &left->variant, &left[1].variant); break;
  }
}

bool And(EvalRegisters& r) { return RunBitwise(r, kOpFamilyAnd, VarOpAnd), true; }
bool Or(EvalRegisters& r) { return RunBitwise(r, kOpFamilyOr, VarOpOr), true; }
bool Xor(EvalRegisters& r) { return RunBitwise(r, kOpFamilyXor, VarOpXor), true; }
bool Eqv(EvalRegisters& r) { return RunBitwise(r, kOpFamilyEqv, VarOpEqv), true; }
bool Imp(EvalRegisters& r) { return RunBitwise(r, kOpFamilyImp, VarOpImp), true; }

// Works on bits, not truth: -1 becomes 0, but 1 becomes -2, which still counts as nonzero.
bool Not(EvalRegisters& r) {
  ValueCell* cell = r.top - 1;
  switch (r.opcode - kOpFamilyNot) {
    case kTypeInteger: cell->integer = static_cast<int16_t>(~cell->integer); break;
    case kTypeLong: cell->longValue = ~cell->longValue; break;
    case kTypeCurrency: cell->currency = ~cell->currency; break;
    default: VariantUnaryOperator(VarOpNot, &cell->variant, &cell->variant); break;
  }
  return true;
}

// Gives -1, 0 or 1 without subtracting the operands, which could overflow: for -2147483648 and 1
// it is 0 - 1 = -1.
template <typename T>
int32_t Order(T a, T b) {
  return (a > b) - (a < b);
}

bool Holds(Relation relation, int32_t order) {
  switch (relation) {
    case kLess: return order < 0;
    case kLessEqual: return order <= 0;
    case kGreater: return order > 0;
    case kGreaterEqual: return order >= 0;
    case kEqual: return order == 0;
    default: return order != 0;
  }
}

// Floating comparisons hold only between ordered values.
template <typename T>
bool FloatHolds(Relation relation, T a, T b) {
  // Only NaN differs from itself. Order would return 0 for it, making Equal, LessEqual and
  // GreaterEqual hold.
  if (a != a || b != b) return relation == kNotEqual;
  return Holds(relation, Order(a, b));
}

void Compare(EvalRegisters& r, int32_t base, Relation relation) {
  ValueCell* left = (r.top -= 1) - 1;
  ValueCell* right = left + 1;
  bool holds = false;
  switch (r.opcode - base) {
    case kTypeInteger: holds = Holds(relation, Order(left->integer, right->integer)); break;
    case kTypeLong: holds = Holds(relation, Order(left->longValue, right->longValue)); break;
    case kTypeSingle: holds = FloatHolds(relation, left->single, right->single); break;
    case kTypeDouble: holds = FloatHolds(relation, left->doubleValue, right->doubleValue); break;
    case kTypeCurrency:
      holds = Holds(relation, CurrencyCompare(left->currency, right->currency));
      break;
    case kTypeString: {
      BiString a = left->string, b = right->string;
      holds = Holds(relation, CompareStrings(a.text, a.length, b.text, b.length));
      break;
    }
    default:
      // The result stays a Variant in the left cell, so this returns before the Integer store
      // below.
      VariantBinaryOperator(static_cast<int32_t>(VarOpLess) + relation, &left->variant, &left->variant, &right->variant);
      return;
  }
  *left = {};
  // True has all bits set, so the bitwise Not turns it into exactly 0.
  left->integer = holds ? -1 : 0;
}

bool Less(EvalRegisters& r) { return Compare(r, kOpFamilyLess, kLess), true; }
bool LessEqual(EvalRegisters& r) { return Compare(r, kOpFamilyLessEqual, kLessEqual), true; }
bool Greater(EvalRegisters& r) { return Compare(r, kOpFamilyGreater, kGreater), true; }
bool GreaterEqual(EvalRegisters& r) {
  return Compare(r, kOpFamilyGreaterEqual, kGreaterEqual), true;
}
bool Equal(EvalRegisters& r) { return Compare(r, kOpFamilyEqual, kEqual), true; }
bool NotEqual(EvalRegisters& r) { return Compare(r, kOpFamilyNotEqual, kNotEqual), true; }

}  // namespace

// Each type listed needs its own case in the shared routine: the default branches read the cell as
// a Variant.
void InstallLogicalInstructions() {
  constexpr auto V = kTypeVariant, I = kTypeInteger, L = kTypeLong, S = kTypeSingle,
                 D = kTypeDouble, C = kTypeCurrency, T = kTypeString;
  InstallFamily(kOpFamilyAnd, {V, I, L, C}, And);
  InstallFamily(kOpFamilyOr, {V, I, L, C}, Or);
  InstallFamily(kOpFamilyXor, {V, I, L, C}, Xor);
  InstallFamily(kOpFamilyEqv, {V, I, L, C}, Eqv);
  InstallFamily(kOpFamilyImp, {V, I, L, C}, Imp);
  InstallFamily(kOpFamilyNot, {V, I, L, C}, Not);
  InstallFamily(kOpFamilyLess, {V, I, L, S, D, C, T}, Less);
  InstallFamily(kOpFamilyLessEqual, {V, I, L, S, D, C, T}, LessEqual);
  InstallFamily(kOpFamilyGreater, {V, I, L, S, D, C, T}, Greater);
  InstallFamily(kOpFamilyGreaterEqual, {V, I, L, S, D, C, T}, GreaterEqual);
  InstallFamily(kOpFamilyEqual, {V, I, L, S, D, C, T}, Equal);
  InstallFamily(kOpFamilyNotEqual, {V, I, L, S, D, C, T}, NotEqual);
}
