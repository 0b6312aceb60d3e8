#include <climits>
#include <cmath>
#include <cstring>

#include "compiler/bierrpos.h"
#include "compiler/bifold.h"
#include "compiler/bifold_internal.h"
#include "compiler/binodekinds.h"
#include "foundation/zuerror.h"
#include "values/bicheckedarith.h"
#include "values/bicurrency.h"
#include "values/bimath.h"
#include "values/bistrcompare.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"
#include "values/bivarop.h"

// Two-operand folds: arithmetic, bitwise operators and comparisons over
// two constants of the operation's type.

namespace {

bool IsComparison(int32_t kind) {
  switch (kind) {
    case kOpFamilyLess: case kOpFamilyLessEqual: case kOpFamilyGreater:
    case kOpFamilyGreaterEqual: case kOpFamilyEqual: case kOpFamilyNotEqual:
      return true;
    default:
      return false;
  }
}

// The Variant operator code of an operator family; -1 for none.
int32_t VariantCode(int32_t kind) {
  switch (kind) {
    case kOpFamilyAdd: return VarOpAdd;
    case kOpFamilySubtract: return VarOpSubtract;
    case kOpFamilyMultiply: return VarOpMultiply;
    case kOpFamilyAnd: return VarOpAnd;
    case kOpFamilyOr: return VarOpOr;
    case kOpFamilyXor: return VarOpXor;
    case kOpFamilyEqv: return VarOpEqv;
    case kOpFamilyImp: return VarOpImp;
    case kOpFamilyLess: return VarOpLess;
    case kOpFamilyLessEqual: return VarOpLessEqual;
    case kOpFamilyGreater: return VarOpGreater;
    case kOpFamilyGreaterEqual: return VarOpGreaterEqual;
    case kOpFamilyEqual: return VarOpEqual;
    case kOpFamilyNotEqual: return VarOpNotEqual;
    default: return -1;
  }
}

// True or false by an order (negative, 0, positive) and a comparison.
bool Holds(int32_t kind, int order) {
  switch (kind) {
    case kOpFamilyLess: return order < 0;
    case kOpFamilyLessEqual: return order <= 0;
    case kOpFamilyGreater: return order > 0;
    case kOpFamilyGreaterEqual: return order >= 0;
    case kOpFamilyEqual: return order == 0;
    default: return order != 0;
  }
}

template <typename T>
int Order(T a, T b) {
  return a < b ? -1 : a > b ? 1 : 0;
}

// A result computed by a routine that raises through the arithmetic-error
// hook; false when it did.
template <typename Operation>
bool Unraised(Operation operation) {
  ClearFoldingFailure();
  operation();
  return !FoldingFailed();
}

// Mod and the truncating division of two whole numbers through the Variant
// routines, whose result must keep the operands' type.
bool WholeNumberDivision(int32_t kind, VARIANT left, VARIANT right, VARIANT* result) {
  VARTYPE vt = left.vt;
  bool done = Unraised([&] {
    if (kind == kOpFamilyMod)
      VariantMod(result, &left, &right);
    else
      VariantIntegerDivide(result, &left, &right);
  });
  return done && result->vt == vt;
}

bool FoldInteger(int32_t kind, int16_t a, int16_t b, ValueCell* result) {
  switch (kind) {
    case kOpFamilyAdd: return CheckedIntegerAdd(a, b, &result->integer) == 0;
    case kOpFamilySubtract: return CheckedIntegerSubtract(a, b, &result->integer) == 0;
    case kOpFamilyMultiply: return CheckedIntegerMultiply(a, b, &result->integer) == 0;
    case kOpFamilyMod:
    case kOpFamilyDivide: {
      VARIANT left{}, right{}, quotient{};
      left.vt = right.vt = VT_I2;
      left.iVal = a;
      right.iVal = b;
      if (!WholeNumberDivision(kind, left, right, &quotient)) return false;
      result->integer = quotient.iVal;
      return true;
    }
    case kOpFamilyAnd: result->integer = static_cast<int16_t>(a & b); return true;
    case kOpFamilyOr: result->integer = static_cast<int16_t>(a | b); return true;
    case kOpFamilyXor: result->integer = static_cast<int16_t>(a ^ b); return true;
    case kOpFamilyEqv: result->integer = static_cast<int16_t>(~(a ^ b)); return true;
    case kOpFamilyImp: result->integer = static_cast<int16_t>(ImpBits(a, b)); return true;
    default: return false;
  }
}

// Long and the 32-bit integer type alike.
bool FoldLong(int32_t kind, int32_t a, int32_t b, ValueCell* result) {
  switch (kind) {
    case kOpFamilyAdd: return CheckedLongAdd(a, b, &result->longValue) == 0;
    case kOpFamilySubtract: return CheckedLongSubtract(a, b, &result->longValue) == 0;
    case kOpFamilyMultiply: return CheckedLongMultiply(a, b, &result->longValue) == 0;
    case kOpFamilyMod:
    case kOpFamilyDivide: {
      VARIANT left{}, right{}, quotient{};
      left.vt = right.vt = VT_I4;
      left.lVal = a;
      right.lVal = b;
      if (!WholeNumberDivision(kind, left, right, &quotient)) return false;
      result->longValue = quotient.lVal;
      return true;
    }
    case kOpFamilyAnd: result->longValue = a & b; return true;
    case kOpFamilyOr: result->longValue = a | b; return true;
    case kOpFamilyXor: result->longValue = a ^ b; return true;
    case kOpFamilyEqv: result->longValue = ~(a ^ b); return true;
    case kOpFamilyImp: result->longValue = ImpBits(a, b); return true;
    default: return false;
  }
}

// Single and Double share the checked routines' contract: 0 is a result.
template <typename T>
bool FoldFloating(int32_t kind, T a, T b, T* result,
                  int32_t (*add)(T*, T, T), int32_t (*subtract)(T*, T, T),
                  int32_t (*multiply)(T*, T, T), int32_t (*divide)(T*, T, T)) {
  switch (kind) {
    case kOpFamilyAdd: return add(result, a, b) == 0;
    case kOpFamilySubtract: return subtract(result, a, b) == 0;
    case kOpFamilyMultiply: return multiply(result, a, b) == 0;
    case kOpFamilyDivide: return b != 0 && divide(result, a, b) == 0;
    case kOpFamilyMod:
      if (b == 0) return false;
      *result = std::fmod(a, b);
      return true;
    default: return false;
  }
}

bool FoldDouble(int32_t kind, double a, double b, ValueCell* result) {
  if (kind == kOpFamilyPower)
    return Unraised([&] { result->doubleValue = CheckedPower(a, b); });
  return FoldFloating(kind, a, b, &result->doubleValue, DoubleAdd, DoubleSubtract, DoubleMultiply,
                      DoubleDivide);
}

bool FoldCurrency(int32_t kind, Currency a, Currency b, ValueCell* result) {
  Currency (*operation)(Currency, Currency);
  switch (kind) {
    case kOpFamilyAdd: operation = CurrencyAdd; break;
    case kOpFamilySubtract: operation = CurrencySubtract; break;
    case kOpFamilyMultiply: operation = CurrencyMultiply; break;
    case kOpFamilyDivide: operation = CurrencyDivide; break;
    case kOpFamilyMod: operation = CurrencyMod; break;
    case kOpFamilyAnd: operation = CurrencyAnd; break;
    case kOpFamilyOr: operation = CurrencyOr; break;
    case kOpFamilyXor: operation = CurrencyXor; break;
    case kOpFamilyEqv: operation = CurrencyEqv; break;
    case kOpFamilyImp: operation = CurrencyImp; break;
    default: return false;
  }
  return Unraised([&] { result->currency = operation(a, b); });
}

// + joins two texts; a result beyond a String's length is left to run time.
bool JoinStrings(const BiString& left, const BiString& right, ValueCell* result) {
  uint64_t leftLength = left.length & BiStringLengthMask;
  uint64_t rightLength = right.length & BiStringLengthMask;
  if (leftLength + rightLength > BiStringLengthMask) return false;
  BiString joined = AllocString(static_cast<uint32_t>(leftLength + rightLength));
  if (leftLength) std::memcpy(joined.text, left.text, leftLength);
  if (rightLength) std::memcpy(joined.text + leftLength, right.text, rightLength);
  if (joined.length) joined.length |= BiStringTemporary;
  result->string = joined;
  return true;
}

// Empty, Null and numbers: the Variant routines take them without a type
// error, and their results do not depend on the code page.
bool IsNumericVariant(const VARIANT& value) { return value.vt <= VT_DATE; }

// The Variant operators folding computes: those of the operator table, and
// Mod, / and ^ (not & or \).
bool FoldsVariants(int32_t kind) {
  return VariantCode(kind) >= 0 || kind == kOpFamilyMod || kind == kOpFamilyDivide ||
         kind == kOpFamilyPower;
}

// Two texts joined by +: their join is the same in every code page. A
// constant whose value was not known when its expression was read (a
// Public Const of a later module) stands there as a Variant.
bool IsJoinOfTexts(int32_t kind, const VARIANT& left, const VARIANT& right) {
  return kind == kOpFamilyAdd && left.vt == VT_BSTR && right.vt == VT_BSTR;
}

bool FoldVariant(int32_t kind, const VARIANT& left, const VARIANT& right, ValueCell* result) {
  if (!FoldsVariants(kind)) return false;
  if (!IsJoinOfTexts(kind, left, right) && (!IsNumericVariant(left) || !IsNumericVariant(right)))
    return false;
  if (IsComparison(kind) && (left.vt == VT_NULL || right.vt == VT_NULL)) return false;
  VARIANT a, b;
  InitCopyVariant(&a, &left);
  InitCopyVariant(&b, &right);
  return Unraised([&] {
    switch (kind) {
      case kOpFamilyMod: VariantMod(&result->variant, &a, &b); break;
      case kOpFamilyDivide: VariantDivide(&result->variant, &a, &b); break;
      case kOpFamilyPower: VariantPower(&result->variant, &a, &b); break;
      default: VariantBinaryOperator(VariantCode(kind), &result->variant, &a, &b); break;
    }
  });
}

// An order of two constants of type t; false when it is not known at
// compile time.
bool Compare(int32_t type, const ValueCell& a, const ValueCell& b, int* order) {
  switch (type) {
    case kTypeInteger: *order = Order(a.integer, b.integer); return true;
    case kTypeInt32:
    case kTypeLong: *order = Order(a.longValue, b.longValue); return true;
    case kTypeSingle: *order = Order(a.single, b.single); return true;
    case kTypeDouble: *order = Order(a.doubleValue, b.doubleValue); return true;
    case kTypeCurrency: *order = CurrencyCompare(a.currency, b.currency); return true;
    case kTypeString:
      // Option Compare Text collates by the locale; only byte order is the
      // same wherever the code runs.
      if (RunTimeHooks.compareTextQuery()) return false;
      *order = CompareStrings(a.string.text, a.string.length & BiStringLengthMask, b.string.text,
                              b.string.length & BiStringLengthMask);
      return true;
    default: return false;
  }
}

// A comparison gives Integer True (-1) or False (0); of Variants, the
// Integer Variant of the comparison routine.
bool FoldComparison(int32_t kind, int32_t resultType, int32_t type, const ValueCell& a,
                    const ValueCell& b, ValueCell* result) {
  if (resultType != kTypeInteger && !(resultType == kTypeVariant && type == kTypeVariant))
    return false;
  if (type == kTypeVariant) {
    if (!FoldVariant(kind, a.variant, b.variant, result)) return false;
    if (resultType == kTypeInteger) *result = ValueCell{.integer = result->variant.iVal};
    return true;
  }
  int order;
  if (!Compare(type, a, b, &order)) return false;
  result->integer = Holds(kind, order) ? -1 : 0;
  return true;
}

bool FoldArithmetic(int32_t kind, int32_t type, const ValueCell& a, const ValueCell& b,
                    ValueCell* result) {
  switch (type) {
    case kTypeVariant: return FoldVariant(kind, a.variant, b.variant, result);
    case kTypeInteger: return FoldInteger(kind, a.integer, b.integer, result);
    case kTypeInt32:
    case kTypeLong: return FoldLong(kind, a.longValue, b.longValue, result);
    case kTypeSingle:
      return FoldFloating(kind, a.single, b.single, &result->single, SingleAdd, SingleSubtract,
                          SingleMultiply, SingleDivide);
    case kTypeDouble: return FoldDouble(kind, a.doubleValue, b.doubleValue, result);
    case kTypeCurrency: return FoldCurrency(kind, a.currency, b.currency, result);
    case kTypeString: return kind == kOpFamilyAdd && JoinStrings(a.string, b.string, result);
    default: return false;
  }
}

// The node becomes the result constant in the left operand's shape.
void BecomeConstant(ParseNode* node, int32_t type, const ValueCell& value) {
  ParseNode* left = node->children[0];
  ParseNode* right = node->children[1];
  node->kind = ConstantKind(type);
  node->type = type;
  node->value = value;
  node->flags = left->flags;
  node->position = left->position;
  node->children[0] = node->children[1] = nullptr;
  node->childCount = 0;
  if (ErrorPositionNode == left || ErrorPositionNode == right) ErrorPositionNode = node;
  FreeNode(left, true);
  FreeNode(right, true);
}

}  // namespace

ParseNode* FoldBinary(ParseNode* node) {
  if (!node) return nullptr;
  if (node->childCount != 2) return node;
  ParseNode* left = node->children[0];
  ParseNode* right = node->children[1];
  if (!left || !right || !IsConstantKind(left->kind) || !IsConstantKind(right->kind)) return node;
  int32_t kind = node->kind;
  bool comparison = IsComparison(kind);
  int32_t type = comparison ? left->type : node->type;
  if (left->type != type || right->type != type) return node;
  FoldingScope scope;
  ValueCell result{};
  bool folded = comparison ? FoldComparison(kind, node->type, type, left->value, right->value, &result)
                           : FoldArithmetic(kind, type, left->value, right->value, &result);
  if (folded) BecomeConstant(node, node->type, result);
  return node;
}
