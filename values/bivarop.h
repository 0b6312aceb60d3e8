#pragma once
#include <cstdint>

#include "platform/oleauto.h"

// Operators on Variants. The binary and unary operators are chosen from
// one table by the operator and the operands' types (0 to 13), after the
// types are checked: an object reference raises 13 and any other type
// outside the table 51. Constant folding goes through the same entries, so
// that folding and run time agree.
//
// The operands belong to the operator, which clears them or reuses their
// storage; the result may be the left operand's (or the operand's) cell,
// and is otherwise overwritten without being looked at. Type errors (13,
// 51, 94) are raised through RaiseError, arithmetic errors (6, 8, 11)
// through RaiseArithmeticError. When a raise returns (constant folding),
// the operands are cleared and the result owns nothing; its value is not
// to be used.

enum VariantOperatorCode : int32_t {
  VarOpAdd = 0,
  VarOpSubtract = 1,
  VarOpMultiply = 2,
  VarOpAnd = 3,
  VarOpOr = 4,
  VarOpXor = 5,
  VarOpEqv = 6,
  VarOpImp = 7,
  VarOpLess = 8,  // the comparisons 8 to 13 give Integer -1 or 0
  VarOpLessEqual = 9,
  VarOpGreater = 10,
  VarOpGreaterEqual = 11,
  VarOpEqual = 12,
  VarOpNotEqual = 13,
};

enum VariantUnaryRow : int32_t {
  VarOpNegate = 0,
  VarOpSign = 1,
  VarOpAbs = 2,
  VarOpNot = 3,
};

void VariantBinaryOperator(int32_t code, VARIANT* result, VARIANT* left, VARIANT* right);
void VariantUnaryOperator(int32_t row, VARIANT* result, VARIANT* operand);

// ^: Null gives Null; otherwise the Double power (CheckedPower).
void VariantPower(VARIANT* result, VARIANT* left, VARIANT* right);
// /: Null gives Null; the Double quotient, or a Single one when both
// operands are Integer or Single and it fits. A zero divisor raises 11, or
// 6 when the dividend is zero too.
void VariantDivide(VARIANT* result, VARIANT* left, VARIANT* right);
// Mod and \ on whole numbers: Integer when both operands are Integer and
// the result fits, else Long. A zero divisor raises 11; \ of the most
// negative Long by -1 raises 6; Mod by -1 gives 0.
void VariantMod(VARIANT* result, VARIANT* left, VARIANT* right);
void VariantIntegerDivide(VARIANT* result, VARIANT* left, VARIANT* right);

// In place: Int floors, Fix truncates toward zero, keeping Single, Double,
// Date and Currency types; Null stays Null; other types are made numeric
// first.
void VariantInt(VARIANT* variant);
void VariantFix(VARIANT* variant);
// In place, before a Variant becomes an Integer or Long: Single, Double
// and Currency rounded half to even keeping their type; an Error becomes a
// Long of its code; Null stays Null; other types are made numeric.
void VariantRoundToInteger(VARIANT* variant);
