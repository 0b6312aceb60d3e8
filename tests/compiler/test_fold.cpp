/*
 * Folds constant expressions and demands the value, type and bits that the run-time routines give
 * for the same operands. A case holds operands as Value records, which Constant turns into parse
 * nodes; Check then passes the tree to FoldBinary or FoldUnary. The expected result comes from
 * literals or from a routine called through RunTime, which also finds out whether the operation
 * raises. The texts of Variant operands are shared by copies of a case and belong to one static
 * list that is emptied after each test.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "compiler/bifold.h"
#include "emitter_fixture.h"
#include "foundation/zuerror.h"
#include "values/bicheckedarith.h"
#include "values/bicurrency.h"
#include "values/bimath.h"
#include "values/binumtext.h"
#include "values/bistrcompare.h"
#include "values/bivarcoerce.h"
#include "values/bivariant.h"
#include "values/bivarop.h"

// Every folded constant is compared with what the run-time routine of the
// instruction computes for the same operands; where that routine raises,
// the expression must be left unfolded.

namespace {

// A constant operand or result: its type and value (a String by its text).
struct Value {
  // Zero in a default Value, which cases that must stay unfolded pass as their expected result;
  // Check doesn't read it then.
  int32_t type = 0;
  ValueCell cell{};
  // Used for kTypeString, whose cell stays zero. The text of a Variant is a BSTR inside the cell
  // instead.
  std::string text{};
};

Value I(int16_t v) { Value x{kTypeInteger}; x.cell.integer = v; return x; }
Value L(int32_t v) { Value x{kTypeLong}; x.cell.longValue = v; return x; }
Value S(float v) { Value x{kTypeSingle}; x.cell.single = v; return x; }
Value D(double v) { Value x{kTypeDouble}; x.cell.doubleValue = v; return x; }
// Takes the stored number of ten-thousandths: 15000 is 1.5.
Value C(int64_t raw) { Value x{kTypeCurrency}; x.cell.currency = raw; return x; }
Value T(const char* text) { Value x{kTypeString}; x.text = text; return x; }
// A double carries the number for all the tags, as it holds any 16-bit or 32-bit whole number
// exactly. For VT_CY it is the stored number of ten-thousandths. VT_DATE and VT_R8 take the
// default branch, as do VT_NULL and VT_EMPTY, for which the value is just zero.
Value V(VARTYPE vt, double number = 0) {
  Value x{kTypeVariant};
  x.cell.variant.vt = vt;
  switch (vt) {
    case VT_I2: x.cell.variant.iVal = static_cast<int16_t>(number); break;
    case VT_I4: x.cell.variant.lVal = static_cast<int32_t>(number); break;
    case VT_R4: x.cell.variant.fltVal = static_cast<float>(number); break;
    case VT_CY: x.cell.variant.cyVal = static_cast<int64_t>(number); break;
    case VT_BOOL: x.cell.variant.boolVal = number ? VARIANT_TRUE : VARIANT_FALSE; break;
    default: x.cell.variant.dblVal = number; break;
  }
  return x;
}
// The BSTRs of the cases' Variant texts, freed after each test.
std::vector<BSTR>& CaseTexts() {
  // Copying a Value copies the BSTR pointer, so no single copy may free the text. This list is the
  // one owner.
  static std::vector<BSTR> texts;
  return texts;
}

Value VT(const char16_t* text) {
  Value x{kTypeVariant};
  x.cell.variant.vt = VT_BSTR;
  x.cell.variant.bstrVal = SysAllocString(text);  // copied into each node
  CaseTexts().push_back(x.cell.variant.bstrVal);
  return x;
}

// Used in failure messages. A Currency prints as its stored number, a Variant as its tag alone,
// and a tiny Single or Double such as 1e-30 prints as 0.000000.
std::string Describe(const Value& value) {
  switch (value.type) {
    case kTypeInteger: return "Integer " + std::to_string(value.cell.integer);
    case kTypeLong: return "Long " + std::to_string(value.cell.longValue);
    case kTypeSingle: return "Single " + std::to_string(value.cell.single);
    case kTypeDouble: return "Double " + std::to_string(value.cell.doubleValue);
    case kTypeCurrency: return "Currency " + std::to_string(value.cell.currency);
    case kTypeString: return "String \"" + value.text + "\"";
    default: return "Variant vt " + std::to_string(value.cell.variant.vt);
  }
}

bool SameValue(const Value& expected, const ParseNode* constant) {
  // The node kind must agree with the type as well, so a result that is still an operator node
  // doesn't pass.
  if (constant->type != expected.type || constant->kind != ConstantKind(expected.type)) return false;
  const ValueCell& cell = constant->value;
  switch (expected.type) {
    case kTypeInteger: return cell.integer == expected.cell.integer;
    case kTypeLong: return cell.longValue == expected.cell.longValue;
    // Comparing bytes tells 0 from -0, which == would take as equal.
    case kTypeSingle: return std::memcmp(&cell.single, &expected.cell.single, 4) == 0;
    case kTypeDouble:
    case kTypeCurrency: return std::memcmp(&cell, &expected.cell, 8) == 0;
    case kTypeString:
      // The mask leaves just the length bits of the field. Building the string from pointer and
      // length also compares any zero bytes inside the text.
      return std::string(cell.string.text, cell.string.length & BiStringLengthMask) == expected.text;
    default: {
      // Only the bytes of the Variant's type count: the rest of the value
      // word is not set by every maker of a Variant.
      VARTYPE vt = cell.variant.vt;
      // The members of the Variant's value share one address, so the first 2, 4 or 8 bytes from
      // cyVal are those of the active member. For a VT_BSTR they would be the pointer, so the test
      // of text conversions compares the characters itself.
      size_t bytes = vt == VT_I2 || vt == VT_BOOL ? 2 : vt == VT_I4 || vt == VT_R4 || vt == VT_ERROR ? 4 : 8;
      return vt == expected.cell.variant.vt &&
             std::memcmp(&cell.variant.cyVal, &expected.cell.variant.cyVal, bytes) == 0;
    }
  }
}

class FoldTest : public EmitterTest {
protected:
  void TearDown() override {
    for (BSTR text : CaseTexts()) SysFreeString(text);
    // The list is static and outlives the test. Without this the next TearDown would free the same
    // texts again.
    CaseTexts().clear();
    EmitterTest::TearDown();
  }

  // A Variant is copied so that the node has a value of its own and the case keeps its text. A
  // String gets its characters from the fixture's temporary strings, and the other types are plain
  // bits.
  ParseNode* Constant(const Value& value) {
    ParseNode* node = Node(ConstantKind(value.type), value.type);
    if (value.type == kTypeString)
      node->value.string = TemporaryStringOf(value.text);
    else if (value.type == kTypeVariant)
      InitCopyVariant(&node->value.variant, &value.cell.variant);
    else
      node->value = value.cell;
    return node;
  }

  // Runs a run-time routine outside compile mode; false when it raised
  // (the error reaches the error hook).
  bool RunTime(const std::function<bool()>& routine) {
    // Two signs of failure are needed. Checked routines such as CheckedLongAdd return a status,
    // while CurrencyAdd and its kind return just a value, so their overflow shows as a new
    // message.
    size_t reported = messages().size();
    ZuEngineModeGuard mode(EngineModeIdle);
    bool ok = routine();
    return ok && messages().size() == reported;
  }

  // Folds the node and checks it against the run-time result, or that it is
  // left alone when the run time raises.
  void Check(ParseNode* node, bool raises, const Value& expected, const std::string& what,
             std::function<ParseNode*(ParseNode*)> fold) {
    // Read before folding, since the fold may change the node in place. An operation that raises
    // passes if the kind is still the same afterwards.
    int32_t kind = node->kind;
    ParseNode* result = fold(node);
    if (raises) {
      EXPECT_EQ(result->kind, kind) << what << " must be left to run time";
      return;
    }
    EXPECT_TRUE(SameValue(expected, result)) << what << " gives " << Describe(expected);
  }
};

// Mod and the truncating division of whole numbers: the Variant routine,
// whose result must keep the operands' type (else the instruction raises).
bool WholeNumberDivision(int32_t kind, const Value& a, const Value& b, ValueCell* r) {
  // The type of the first operand is taken for both, so the caller must pass two Integers or two
  // Longs.
  bool integer = a.type == kTypeInteger;
  VARIANT left{}, right{}, result{};
  left.vt = right.vt = integer ? VT_I2 : VT_I4;
  if (integer) {
    left.iVal = a.cell.integer;
    right.iVal = b.cell.integer;
  } else {
    left.lVal = a.cell.longValue;
    right.lVal = b.cell.longValue;
  }
  if (kind == kOpFamilyMod)
    VariantMod(&result, &left, &right);
  else
    VariantIntegerDivide(&result, &left, &right);
  if (result.vt != (integer ? VT_I2 : VT_I4)) return false;  // the operands are consumed
  if (integer)
    r->integer = result.iVal;
  else
    r->longValue = result.lVal;
  return true;
}

// The run time's result of a binary operator: false when it raises.
bool BinaryAtRunTime(int32_t kind, const Value& a, const Value& b, Value* out) {
  // Chooses the routine by the type of the left operand, so both operands must have that type. The
  // type of the result is set first and is there even when the operation raises.
  const ValueCell& x = a.cell;
  const ValueCell& y = b.cell;
  out->type = a.type;
  ValueCell& r = out->cell;
  switch (a.type) {
    case kTypeInteger:
      switch (kind) {
        case kOpFamilyAdd: return CheckedIntegerAdd(x.integer, y.integer, &r.integer) == 0;
        case kOpFamilySubtract: return CheckedIntegerSubtract(x.integer, y.integer, &r.integer) == 0;
        case kOpFamilyMultiply: return CheckedIntegerMultiply(x.integer, y.integer, &r.integer) == 0;
        // C++ computes 16-bit operands as int, so the bits are cut back to 16 here and for Xor.
        case kOpFamilyImp: r.integer = static_cast<int16_t>(ImpBits(x.integer, y.integer)); return true;
        case kOpFamilyXor: r.integer = static_cast<int16_t>(x.integer ^ y.integer); return true;
        case kOpFamilyMod:
        case kOpFamilyDivide: return WholeNumberDivision(kind, a, b, &r);
        default: break;
      }
      break;
    case kTypeLong:
      switch (kind) {
        case kOpFamilyAdd: return CheckedLongAdd(x.longValue, y.longValue, &r.longValue) == 0;
        case kOpFamilySubtract: return CheckedLongSubtract(x.longValue, y.longValue, &r.longValue) == 0;
        case kOpFamilyMultiply: return CheckedLongMultiply(x.longValue, y.longValue, &r.longValue) == 0;
        case kOpFamilyEqv: r.longValue = ~(x.longValue ^ y.longValue); return true;
        case kOpFamilyMod:
        case kOpFamilyDivide: return WholeNumberDivision(kind, a, b, &r);
        default: break;
      }
      break;
    case kTypeSingle:
      switch (kind) {
        case kOpFamilyAdd: return SingleAdd(&r.single, x.single, y.single) == 0;
        case kOpFamilyMultiply: return SingleMultiply(&r.single, x.single, y.single) == 0;
        // The divisor is tested before the routine is called, so division by zero counts as
        // raising. -0.0f equals 0 and is caught as well.
        case kOpFamilyDivide: return y.single != 0 && SingleDivide(&r.single, x.single, y.single) == 0;
        // With a zero divisor fmod gives a NaN, which is stored but not used because false is
        // returned. 7.5 Mod 2 gives 1.5.
        case kOpFamilyMod: r.single = std::fmod(x.single, y.single); return y.single != 0;
        default: break;
      }
      break;
    case kTypeDouble:
      switch (kind) {
        case kOpFamilySubtract: return DoubleSubtract(&r.doubleValue, x.doubleValue, y.doubleValue) == 0;
        case kOpFamilyMultiply: return DoubleMultiply(&r.doubleValue, x.doubleValue, y.doubleValue) == 0;
        case kOpFamilyDivide:
          return y.doubleValue != 0 && DoubleDivide(&r.doubleValue, x.doubleValue, y.doubleValue) == 0;
        // Returns true even for a power that can't be computed, such as 0 ^ -1; RunTime then
        // learns of the error from the message count. The Currency and Variant operators below
        // work the same way.
        case kOpFamilyPower: r.doubleValue = CheckedPower(x.doubleValue, y.doubleValue); return true;
        default: break;
      }
      break;
    case kTypeCurrency:
      switch (kind) {
        case kOpFamilyAdd: r.currency = CurrencyAdd(x.currency, y.currency); return true;
        case kOpFamilyMultiply: r.currency = CurrencyMultiply(x.currency, y.currency); return true;
        case kOpFamilyDivide: r.currency = CurrencyDivide(x.currency, y.currency); return true;
        case kOpFamilyMod: r.currency = CurrencyMod(x.currency, y.currency); return true;
        case kOpFamilyImp: r.currency = CurrencyImp(x.currency, y.currency); return true;
        default: break;
      }
      break;
    case kTypeString:
      out->text = a.text + b.text;
      return kind == kOpFamilyAdd;
    default: {
      // The operators consume their operands, so they get copies, and the case's own Variants can
      // still be used to build the nodes.
      VARIANT left, right;
      InitCopyVariant(&left, &x.variant);
      InitCopyVariant(&right, &y.variant);
      VARIANT& result = r.variant;
      switch (kind) {
        case kOpFamilyAdd: VariantBinaryOperator(VarOpAdd, &result, &left, &right); return true;
        case kOpFamilyMultiply: VariantBinaryOperator(VarOpMultiply, &result, &left, &right); return true;
        case kOpFamilyOr: VariantBinaryOperator(VarOpOr, &result, &left, &right); return true;
        case kOpFamilyDivide: VariantDivide(&result, &left, &right); return true;
        case kOpFamilyMod: VariantMod(&result, &left, &right); return true;
        case kOpFamilyPower: VariantPower(&result, &left, &right); return true;
        default: break;
      }
      // Reached just for an operator without a routine, when nothing has consumed the copies.
      ClearVariant(&left);
      ClearVariant(&right);
      break;
    }
  }
  // False alone would read as "raises" and let an unhandled operator pass as one rightly left
  // unfolded, so the test is failed explicitly.
  ADD_FAILURE() << "no run-time routine for operator " << kind << " of type " << a.type;
  return false;
}

TEST_F(FoldTest, ArithmeticFoldsToTheRunTimeResultAndLeavesRaisingOperationsAlone) {
  struct Case {
    int32_t kind;
    Value left, right;
  };
  // Many rows sit on a limit. 30000 + 2767 is 32767 and fits an Integer, 32767 + 1 doesn't. -181 *
  // 181 is -32761 and fits, 256 * 128 is 32768 and doesn't. 65536 * -32768 is exactly the smallest
  // Long, while the positive product is one past the largest. Currency operands are in
  // ten-thousandths: 15000 times -25000 means 1.5 * -2.5, or -3.75. Both operands of a row share a
  // type, which also becomes the type of the operator node.
  const std::vector<Case> cases = {
      {kOpFamilyAdd, I(30000), I(2767)},       {kOpFamilyAdd, I(32767), I(1)},
      {kOpFamilySubtract, I(-32768), I(1)},    {kOpFamilyMultiply, I(-181), I(181)},
      {kOpFamilyMultiply, I(256), I(128)},     {kOpFamilyMod, I(7), I(-1)},
      {kOpFamilyMod, I(-7), I(3)},             {kOpFamilyMod, I(7), I(0)},
      {kOpFamilyDivide, I(-7), I(2)},          {kOpFamilyDivide, I(7), I(0)},
      {kOpFamilyDivide, I(-32768), I(-1)},     {kOpFamilyImp, I(0x0F0F), I(0x00FF)},
      {kOpFamilyXor, I(-1), I(0x5555)},        {kOpFamilyAdd, L(INT32_MAX), L(1)},
      {kOpFamilySubtract, L(INT32_MIN), L(1)}, {kOpFamilyMultiply, L(65536), L(-32768)},
      {kOpFamilyMultiply, L(65536), L(32768)}, {kOpFamilyMod, L(INT32_MIN), L(-1)},
      {kOpFamilyDivide, L(INT32_MIN), L(-1)},  {kOpFamilyDivide, L(100), L(-7)},
      {kOpFamilyEqv, L(12), L(10)},            {kOpFamilyAdd, S(1.5f), S(2.25f)},
      {kOpFamilyMultiply, S(3e38f), S(10)},    {kOpFamilyMultiply, S(1e-30f), S(1e-15f)},
      {kOpFamilyDivide, S(1), S(3)},           {kOpFamilyDivide, S(1), S(-0.0f)},
      {kOpFamilyMod, S(7.5f), S(2)},           {kOpFamilyMod, S(7.5f), S(0)},
      {kOpFamilySubtract, D(0.3), D(0.1)},     {kOpFamilyMultiply, D(1e308), D(10)},
      {kOpFamilyMultiply, D(1e-300), D(1e-20)}, {kOpFamilyDivide, D(1), D(0)},
      {kOpFamilyDivide, D(22), D(7)},          {kOpFamilyPower, D(2), D(0.5)},
      {kOpFamilyPower, D(0), D(-1)},           {kOpFamilyPower, D(-8), D(1.0 / 3)},
      {kOpFamilyPower, D(10), D(400)},         {kOpFamilyAdd, C(INT64_MAX), C(1)},
      {kOpFamilyAdd, C(15000), C(-2)},         {kOpFamilyMultiply, C(15000), C(-25000)},
      {kOpFamilyMultiply, C(INT64_MAX / 2), C(30000)}, {kOpFamilyDivide, C(10000), C(30000)},
      {kOpFamilyDivide, C(10000), C(0)},       {kOpFamilyMod, C(75000), C(20000)},
      {kOpFamilyImp, C(5), C(-6)},             {kOpFamilyAdd, T("ab"), T("cd")},
      {kOpFamilyAdd, T(""), T("")},            {kOpFamilyAdd, V(VT_I2, 32767), V(VT_I2, 1)},
      {kOpFamilyAdd, V(VT_I4, INT32_MAX), V(VT_I4, 1)}, {kOpFamilyAdd, V(VT_NULL), V(VT_I2, 1)},
      {kOpFamilyAdd, V(VT_DATE, 100), V(VT_I2, 1)}, {kOpFamilyAdd, V(VT_EMPTY), V(VT_EMPTY)},
      {kOpFamilyMultiply, V(VT_R8, 1e308), V(VT_R8, 10)}, {kOpFamilyMultiply, V(VT_R4, 3e38), V(VT_R4, 10)},
      {kOpFamilyOr, V(VT_NULL), V(VT_I2, 5)},  {kOpFamilyOr, V(VT_R8, 1e12), V(VT_I2, 5)},
      {kOpFamilyDivide, V(VT_I2, 3), V(VT_I2, 2)}, {kOpFamilyDivide, V(VT_I2, 1), V(VT_I2, 0)},
      {kOpFamilyMod, V(VT_I4, 7), V(VT_I2, -1)}, {kOpFamilyMod, V(VT_I2, 7), V(VT_EMPTY)},
      {kOpFamilyPower, V(VT_CY, 20000), V(VT_I2, 3)},
  };
  for (const Case& c : cases) {
    Value expected;
    bool ok = RunTime([&] { return BinaryAtRunTime(c.kind, c.left, c.right, &expected); });
    std::string what = "operator " + std::to_string(c.kind) + " of " + Describe(c.left) + " and " +
                       Describe(c.right);
    ParseNode* node = Node(c.kind, c.left.type, {Constant(c.left), Constant(c.right)});
    Check(node, !ok, expected, what, FoldBinary);
    // A Variant result may own memory. The cell starts as zeros, which is VT_EMPTY, so clearing
    // also works when a routine raised before it stored anything.
    if (expected.type == kTypeVariant) ClearVariant(&expected.cell.variant);
  }
}

// The order the comparison instructions find: Currency and String through
// their run-time routines, the other types by value.
int RunTimeOrder(const Value& a, const Value& b) {
  const ValueCell& x = a.cell;
  const ValueCell& y = b.cell;
  auto order = [](auto p, auto q) { return p < q ? -1 : p > q ? 1 : 0; };
  switch (a.type) {
    case kTypeInteger: return order(x.integer, y.integer);
    case kTypeLong: return order(x.longValue, y.longValue);
    case kTypeSingle: return order(x.single, y.single);
    case kTypeDouble: return order(x.doubleValue, y.doubleValue);
    case kTypeCurrency: return CurrencyCompare(x.currency, y.currency);
    default: {
      std::string left = a.text, right = b.text;
      // The lengths are passed along, so the texts need no terminator. The local copies give the
      // routine pointers that aren't const.
      return CompareStrings(left.data(), static_cast<uint32_t>(left.size()), right.data(),
                            static_cast<uint32_t>(right.size()));
    }
  }
}

bool Holds(int32_t kind, int order) {
  switch (kind) {
    case kOpFamilyLess: return order < 0;
    case kOpFamilyLessEqual: return order <= 0;
    case kOpFamilyGreater: return order > 0;
    case kOpFamilyGreaterEqual: return order >= 0;
    case kOpFamilyEqual: return order == 0;
    // Stands for kOpFamilyNotEqual, the one comparison left.
    default: return order != 0;
  }
}

TEST_F(FoldTest, ComparisonsFoldToIntegerTruthOrTheVariantOfTheComparison) {
  struct Case {
    int32_t kind;
    Value left, right;
  };
  // 0.3 - 0.2 in binary is slightly below 0.1, so the two Doubles differ. "B" comes before "a"
  // because the codes 66 and 97 are compared, and "ab" before "abc" because it is a prefix of it.
  const std::vector<Case> cases = {
      {kOpFamilyLess, I(-1), I(1)},           {kOpFamilyGreaterEqual, L(5), L(6)},
      {kOpFamilyEqual, S(0.5f), S(0.5f)},     {kOpFamilyNotEqual, D(0.1), D(0.3 - 0.2)},
      {kOpFamilyLessEqual, C(-5), C(-5)},     {kOpFamilyGreater, C(INT64_MIN), C(INT64_MAX)},
      {kOpFamilyGreater, T("b"), T("abc")},   {kOpFamilyLess, T("ab"), T("abc")},
      {kOpFamilyLess, T("B"), T("a")},        {kOpFamilyEqual, T(""), T("")},
  };
  for (const Case& c : cases) {
    // True is -1, all bits set, and the node is an Integer whatever type the operands have.
    int16_t truth = Holds(c.kind, RunTimeOrder(c.left, c.right)) ? -1 : 0;
    ParseNode* node = Node(c.kind, kTypeInteger, {Constant(c.left), Constant(c.right)});
    Check(node, false, I(truth), "comparison " + std::to_string(c.kind) + " of " + Describe(c.left),
          FoldBinary);
  }
  // Variants compare through the operator table; a Null is left alone.
  VARIANT left{}, right{}, truth{};
  // 0.1 as a Single and as a Double are different numbers, so the answer depends on the precision
  // the operator compares at. It is taken from the run-time operator and not written down here.
  left.vt = VT_R4;
  left.fltVal = 0.1f;
  right.vt = VT_R8;
  right.dblVal = 0.1;
  ASSERT_TRUE(RunTime([&] {
    VariantBinaryOperator(VarOpEqual, &truth, &left, &right);
    return true;
  }));
  Value expected{kTypeVariant};
  expected.cell.variant = truth;
  Check(Node(kOpFamilyEqual, kTypeVariant, {Constant(V(VT_R4, 0.1f)), Constant(V(VT_R8, 0.1))}), false,
        expected, "Variant 0.1! = 0.1#", FoldBinary);
  Check(Node(kOpFamilyEqual, kTypeVariant, {Constant(V(VT_NULL)), Constant(V(VT_I2, 1))}), true, {},
        "Null = 1", FoldBinary);
}

// What would depend on the code page, the locale, or raise a type error is
// left for run time.
TEST_F(FoldTest, OperandsWhoseResultDependsOnTheRunAreNotFolded) {
  // The number added to the text "5" depends on how the text is read at run time. The last node
  // has an Integer on the left of a Long operator, which a tree with its conversions in place
  // wouldn't have, and it must be left alone too.
  std::vector<ParseNode*> nodes = {
      Node(kOpFamilyAdd, kTypeVariant, {Constant(VT(u"5")), Constant(V(VT_I2, 3))}),
      Node(kOpFamilyAdd, kTypeVariant, {Constant(V(VT_BOOL, 1)), Constant(V(VT_I2, 3))}),
      Node(kOpFamilyConcat, kTypeString, {Constant(T("a")), Constant(T("b"))}),
      Node(kOpFamilyIntDivide, kTypeVariant, {Constant(V(VT_I2, 7)), Constant(V(VT_I2, 2))}),
      Node(kOpFamilyAdd, kTypeLong, {Constant(I(1)), Constant(L(2))}),
  };
  for (ParseNode* node : nodes) {
    int32_t kind = node->kind;
    EXPECT_EQ(FoldBinary(node)->kind, kind);
  }
  bool (*previous)() = RunTimeHooks.compareTextQuery;
  // While the hook answers that texts are compared as text, "a" = "A" can't be settled by
  // character codes and has to stay. The hooks are global, so the previous query is put back
  // before the test goes on.
  SetRunTimeHooks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, [] { return true; });
  ParseNode* text = Node(kOpFamilyEqual, kTypeInteger, {Constant(T("a")), Constant(T("A"))});
  EXPECT_EQ(FoldBinary(text)->kind, kOpFamilyEqual);
  SetRunTimeHooks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, previous);
  EXPECT_EQ(FoldBinary(nullptr), nullptr);
  EXPECT_EQ(FoldUnary(nullptr), nullptr);
}

TEST_F(FoldTest, UnaryOperatorsFoldToTheRunTimeResult) {
  struct Case {
    int32_t kind;
    Value operand;
    // Means that the node must stay as it is. That covers more than errors: Not on a Variant 0 is
    // marked too, though it has a result.
    bool raises;
    Value result;
  };
  // Negating -32768 gives 32768, which VT_I2 can't hold. The Variant widens to VT_I4, while the
  // plain Integer in the same table overflows.
  Value variantNegated = V(VT_I4, 32768);
  // Fix cuts towards zero and Int goes down: -2.5 gives -2 and -3. The Currency -15000 is -1.5, so
  // Fix gives -10000 and Int gives -20000.
  const std::vector<Case> cases = {
      {kOpFamilyNegate, I(5), false, I(-5)},
      {kOpFamilyNegate, I(-32768), true, {}},
      {kOpFamilyNegate, L(INT32_MIN), true, {}},
      {kOpFamilyNegate, C(INT64_MIN), true, {}},
      {kOpFamilyNegate, D(0.25), false, D(-0.25)},
      {kOpFamilyNegate, V(VT_I2, -32768), false, variantNegated},
      {kOpFamilyNegate, V(VT_NULL), true, {}},
      {kOpFamilyAbs, I(-32768), true, {}},
      {kOpFamilyAbs, S(-2.5f), false, S(2.5f)},
      {kOpFamilyAbs, C(-7), false, C(7)},
      {kOpFamilyNot, I(0), false, I(-1)},
      {kOpFamilyNot, L(5), false, L(-6)},
      {kOpFamilyNot, V(VT_I2, 0), true, {}},
      {kOpFamilyFix, D(-2.5), false, D(-2)},
      {kOpFamilyInt, D(-2.5), false, D(-3)},
      {kOpFamilyInt, S(2.75f), false, S(2)},
      {kOpFamilyInt, C(-15000), false, C(-20000)},
      {kOpFamilyFix, C(-15000), false, C(-10000)},
  };
  for (const Case& c : cases) {
    ParseNode* node = Node(c.kind, c.operand.type, {Constant(c.operand)});
    Check(node, c.raises, c.result, "unary " + std::to_string(c.kind) + " of " + Describe(c.operand),
          FoldUnary);
  }
  // -0.0 has its sign bit set but equals zero, so the sign has to be found by comparing values.
  ParseNode* sign = Node(kOpFamilySgn, kTypeInteger, {Constant(D(-0.0))});
  Check(sign, false, I(0), "Sgn of -0", FoldUnary);
  ParseNode* currencySign = Node(kOpFamilySgn, kTypeInteger, {Constant(C(-1))});
  Check(currencySign, false, I(-1), "Sgn of a Currency", FoldUnary);
}

// Asc, Chr and Len give the same result in every code page only for ASCII.
TEST_F(FoldTest, TextFunctionsFoldOnlyForAscii) {
  // "\xC3\xA9" is one accented letter in two bytes. Its character code and character count depend
  // on the code page and stay for run time, but LenB counts the bytes and folds to 2. An empty
  // text has no first character for Asc.
  Check(Node(kNodeAsc, kTypeInteger, {Constant(T("Abc"))}), false, I(65), "Asc(\"Abc\")", FoldUnary);
  Check(Node(kNodeAsc, kTypeInteger, {Constant(T("\xC3\xA9"))}), true, {}, "Asc of a non-ASCII letter",
        FoldUnary);
  Check(Node(kNodeAsc, kTypeInteger, {Constant(T(""))}), true, {}, "Asc(\"\")", FoldUnary);
  Check(Node(kNodeChr, kTypeString, {Constant(I(65))}), false, T("A"), "Chr(65)", FoldUnary);
  Check(Node(kNodeChr, kTypeString, {Constant(I(200))}), true, {}, "Chr(200)", FoldUnary);
  Check(Node(kOpFamilyLen, kTypeLong, {Constant(T("abc"))}), false, L(3), "Len(\"abc\")", FoldUnary);
  Check(Node(kOpFamilyLen, kTypeLong, {Constant(T("\xC3\xA9"))}), true, {}, "Len of a non-ASCII text",
        FoldUnary);
  Check(Node(kOpFamilyLenB, kTypeLong, {Constant(T("\xC3\xA9"))}), false, L(2), "LenB", FoldUnary);
}

TEST_F(FoldTest, ConversionsFoldToWhatTheConversionInstructionGives) {
  struct Case {
    Value operand;
    int32_t target;
    // Fills in the expected value. Where the routine reports its error through the hook, as for
    // the largest Currency to Long, it still returns true and RunTime sees the message.
    std::function<bool(Value*)> runTime;  // false when the conversion raises
  };
  // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. 32767.6 would round to 32768 and
  // overflow an Integer. 1e-40 is below the smallest normal Single, about 1.2e-38, and counts as
  // raising, whereas an exact zero converts. Text converts when it is numeric as a whole: " 12 "
  // with its blanks does, "12abc" doesn't.
  const std::vector<Case> cases = {
      {D(2.5), kTypeInteger, [](Value* r) { r->cell.integer = static_cast<int16_t>(RoundToEven(2.5)); return true; }},
      {D(3.5), kTypeInteger, [](Value* r) { r->cell.integer = static_cast<int16_t>(RoundToEven(3.5)); return true; }},
      {D(32767.6), kTypeInteger, [](Value*) { return false; }},
      {L(40000), kTypeInteger, [](Value*) { return false; }},
      {C(325000), kTypeInteger, [](Value* r) { r->cell.integer = CurrencyToInteger(325000); return true; }},
      {C(INT64_MAX), kTypeLong, [](Value* r) { r->cell.longValue = CurrencyToLong(INT64_MAX); return true; }},
      {S(-2.5f), kTypeLong, [](Value* r) { r->cell.longValue = static_cast<int32_t>(RoundToEven(-2.5)); return true; }},
      {D(3e9), kTypeLong, [](Value*) { return false; }},
      {D(1e-40), kTypeSingle, [](Value*) { return false; }},
      {D(0), kTypeSingle, [](Value* r) { r->cell.single = 0; return true; }},
      {D(1e39), kTypeSingle, [](Value*) { return false; }},
      {D(0.1), kTypeSingle, [](Value* r) { r->cell.single = 0.1f; return true; }},
      {C(12345), kTypeDouble, [](Value* r) { r->cell.doubleValue = CurrencyToDouble(12345); return true; }},
      {D(1.23456), kTypeCurrency, [](Value* r) { r->cell.currency = DoubleToCurrency(1.23456); return true; }},
      {D(1e300), kTypeCurrency, [](Value* r) { r->cell.currency = DoubleToCurrency(1e300); return true; }},
      {L(-3), kTypeCurrency, [](Value* r) { r->cell.currency = LongToCurrency(-3); return true; }},
      {V(VT_R8, 2.5), kTypeInteger,
       [](Value* r) {
         VARIANT in{}, out{};
         in.vt = VT_R8;
         in.dblVal = 2.5;
         r->cell.integer = VariantChangeType(&out, &in, VT_I2) == S_OK ? out.iVal : 0;
         return true;
       }},
      {VT(u" 12 "), kTypeLong, [](Value* r) { r->cell.longValue = 12; return IsNumericText(" 12 "); }},
      {VT(u"12abc"), kTypeLong, [](Value*) { return IsNumericText("12abc"); }},
      {I(-4), kTypeVariant, [](Value* r) { *r = V(VT_I2, -4); return true; }},
      {C(5), kTypeVariant, [](Value* r) { *r = V(VT_CY, 5); return true; }},
  };
  for (const Case& c : cases) {
    Value expected;
    bool ok = RunTime([&] { return c.runTime(&expected); });
    // The functions for a Variant target replace the whole Value, type included. The others write
    // the cell alone, so the type is filled in here.
    if (c.target != kTypeVariant) expected.type = c.target;
    ParseNode* node = Node(kNodeConversion, c.target, {Constant(c.operand)});
    Check(node, !ok, expected, "conversion of " + Describe(c.operand) + " to " + std::to_string(c.target),
          FoldUnary);
  }
}

TEST_F(FoldTest, TextConversionsAreLeftToRunTimeExceptAsciiToVariant) {
  // Called directly, ConvertConstant returns null when the conversion has to wait for run time,
  // whereas FoldUnary hands back the node it was given.
  ParseNode* ascii = ConvertConstant(Constant(T("ok")), kTypeVariant);
  ASSERT_NE(ascii, nullptr);
  EXPECT_EQ(ascii->kind, kOpConstantVariant);
  EXPECT_EQ(std::u16string(ascii->value.variant.bstrVal), u"ok");
  EXPECT_EQ(ConvertConstant(Constant(T("12")), kTypeLong), nullptr);
  EXPECT_EQ(ConvertConstant(Constant(L(12)), kTypeString), nullptr);
  EXPECT_EQ(ConvertConstant(Constant(V(VT_NULL)), kTypeLong), nullptr);
  ParseNode* accented = Node(kNodeConversion, kTypeVariant, {Constant(T("\xC3\xA9"))});
  EXPECT_EQ(FoldUnary(accented), accented);
  // 70000 is above 32767. Both calls below get this same node, so keep their order: the second
  // sees whatever the first may have changed in it.
  ParseNode* wide = Constant(L(70000));
  EXPECT_EQ(ConvertConstant(wide, kTypeInt32)->type, kTypeInt32);
  EXPECT_EQ(ConvertConstant(wide, kTypeVariant)->type, kTypeInt32);  // no Integer Variant holds it
}

// The arithmetic-error hook only marks the folding as failed while a
// constant is folded, whatever the engine mode around it.
TEST_F(FoldTest, FoldingOutsideCompileModeStillLeavesRaisingOperationsAlone) {
  ZuEngineServices services = ZuGetEngineServices();
  // With this service absent the fold has to notice the Currency overflow by its own means. The
  // services are global, so the former set is kept and put back below.
  services.setFoldingFailure = nullptr;
  ZuEngineServices previous = ZuSetEngineServices(services);
  {
    ZuEngineModeGuard mode(EngineModeIdle);
    ParseNode* node = Node(kOpFamilyAdd, kTypeCurrency, {Constant(C(INT64_MAX)), Constant(C(1))});
    EXPECT_EQ(FoldBinary(node)->kind, kOpFamilyAdd);
    // The fold may switch the mode while it works, but the caller must find the mode it had set.
    EXPECT_EQ(GetEngineMode(), EngineModeIdle);
  }
  // The service was null before the fold and must be null again, so anything the fold installs for
  // its own use has to be removed.
  EXPECT_EQ(ZuGetEngineServices().setFoldingFailure, nullptr);
  ZuSetEngineServices(previous);
  // The overflow must not reach the user as a message, since the expression was just left for run
  // time.
  EXPECT_TRUE(messages().empty());
}

}  // namespace
