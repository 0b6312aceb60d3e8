/*
 * Builds expression trees through the compiler's node builders and checks them as a compact text
 * from Shape, or as an error code from ErrorOf, where 0 means no error. Operands are mostly reads
 * of fresh local variables, so a shape shows exactly which conversions the builder put around a
 * plain read. In "+L(toL(varI),varL)" each name ends in a type mark and the operands follow in
 * parentheses. Tables run many type pairs through one builder; the other tests cover constants,
 * assignment targets, built-in calls and nesting depth.
 */
#include <gtest/gtest.h>

#include <string>

#include "builder_fixture.h"
#include "compiler/biexpr.h"
#include "compiler/bigen.h"
#include "compiler/binodekinds.h"
#include "expr_shape.h"
#include "symbols/builtin_slots.h"
#include "values/bicheckedarith.h"
#include "values/bivariant.h"

namespace {

// A procedure is open before a test body starts, so Value has somewhere to declare its locals. The
// googletest framework makes a new fixture object for each test, so the name counter and the
// record type start afresh.
class ExprOpsTest : public BuilderTest {
protected:
  void SetUp() override {
    BuilderTest::SetUp();
    OpenProcedure(Procedure("Test"));
  }

  // A read of a new local of the type.
  ParseNode* Value(int32_t type) {
    // The counter keeps names distinct: two operands of one type become v1 and v2, two variables.
    // C++ leaves open which argument of a call is evaluated first, so the left operand may be v2;
    // shapes show the type and not the name, so the tables don't depend on it.
    std::string name = "v" + std::to_string(++count_);
    BiSymbol* variable = Variable(name.c_str(), type, type == kTypeUserType ? Record() : nullptr);
    return NewVariableNode(variable, nullptr);
  }

  // Made on first use and then shared, so two record operands in one test have the same record
  // type. Their refusal therefore comes from the operator and not from a difference between the
  // records.
  BiSymbol* Record() {
    if (!record_) {
      record_ = NewSymbol("Point", kSymbolType);
      record_->typeCode = kTypeUserType;
      record_->size = 8;
      KeptSymbols().push_back(record_);
    }
    return record_;
  }

  // The tag VT_NULL is the whole value; the rest of the cell stays zero.
  static ParseNode* NullConstant() {
    ValueCell value{};
    value.variant.vt = VT_NULL;
    return NewConstantNode(kTypeVariant, &value);
  }

private:
  int count_ = 0;
  BiSymbol* record_ = nullptr;
};

// The shape is both the expected text and the message that names the row on failure.
struct BinaryCase {
  int32_t left;
  int32_t family;
  int32_t right;
  const char* shape;
};

// The unification of the operand types and the type of each operator.
TEST_F(ExprOpsTest, BinaryOperatorsUnifyTheirOperands) {
  const BinaryCase cases[] = {
      {kTypeInteger, kOpFamilyAdd, kTypeLong, "+L(toL(varI),varL)"},
      {kTypeSingle, kOpFamilyMultiply, kTypeCurrency, "*D(toD(varS),toD(varC))"},
      {kTypeSingle, kOpFamilyAdd, kTypeCurrency, "+C(toC(varS),varC)"},
      {kTypeDouble, kOpFamilyAdd, kTypeCurrency, "+C(toC(varD),varC)"},
      {kTypeSingle, kOpFamilyAdd, kTypeLong, "+D(toD(varS),toD(varL))"},
      {kTypeSingle, kOpFamilySubtract, kTypeLong, "-D(toD(varS),toD(varL))"},
      {kTypeInteger, kOpFamilyMultiply, kTypeDouble, "*D(toD(varI),varD)"},
      {kTypeDouble, kOpFamilyDivide, kTypeCurrency, "/D(varD,toD(varC))"},
      {kTypeLong, kOpFamilyMultiply, kTypeCurrency, "*C(toC(varL),varC)"},
      {kTypeString, kOpFamilyAdd, kTypeString, "+$(var$,var$)"},
      {kTypeLong, kOpFamilyIntDivide, kTypeLong, "/L(varL,varL)"},
      {kTypeInteger, kOpFamilyIntDivide, kTypeInteger, "/L(toL(varI),toL(varI))"},
      {kTypeDouble, kOpFamilyIntDivide, kTypeInteger, "/L(toL(varD),toL(toD(varI)))"},
      {kTypeInteger, kOpFamilyDivide, kTypeInteger, "/S(toS(varI),toS(varI))"},
      {kTypeLong, kOpFamilyDivide, kTypeLong, "/D(toD(varL),toD(varL))"},
      {kTypeCurrency, kOpFamilyDivide, kTypeCurrency, "/D(toD(varC),toD(varC))"},
      {kTypeSingle, kOpFamilyMod, kTypeSingle, "ModL(toL(varS),toL(varS))"},
      {kTypeInteger, kOpFamilyMod, kTypeInteger, "ModI(varI,varI)"},
      {kTypeInteger, kOpFamilyPower, kTypeInteger, "^D(toD(varI),toD(varI))"},
      {kTypeSingle, kOpFamilyPower, kTypeSingle, "toS(^D(toD(varS),toD(varS)))"},
      {kTypeInteger, kOpFamilyAnd, kTypeLong, "AndL(toL(varI),varL)"},
      {kTypeSingle, kOpFamilyOr, kTypeSingle, "OrL(toL(varS),toL(varS))"},
      {kTypeCurrency, kOpFamilyXor, kTypeInteger, "XorL(toL(varC),toL(toC(varI)))"},
      {kTypeInteger, kOpFamilyEqv, kTypeInteger, "EqvI(varI,varI)"},
      {kTypeVariant, kOpFamilyImp, kTypeInteger, "ImpV(varV,toV(varI))"},
      {kTypeString, kOpFamilyConcat, kTypeInteger, "&V(toV(var$),toV(varI))"},
      {kTypeVariant, kOpFamilyAdd, kTypeInteger, "+V(varV,toV(varI))"},
      {kTypeVariant, kOpFamilyAdd, kTypeString, "+V(textV(varV),toV(var$))"},
      {kTypeVariant, kOpFamilyLess, kTypeInteger, "<V(numericV(varV),toV(varI))"},
      {kTypeInteger, kOpFamilyGreater, kTypeVariant, ">V(toV(varI),numericV(varV))"},
      {kTypeString, kOpFamilyEqual, kTypeVariant, "=V(toV(var$),textV(varV))"},
      {kTypeInteger, kOpFamilyLessEqual, kTypeLong, "<=I(toL(varI),varL)"},
      {kTypeString, kOpFamilyNotEqual, kTypeString, "<>I(var$,var$)"},
      {kTypeDouble, kOpFamilyGreaterEqual, kTypeSingle, ">=I(builtinD(varD),toD(varS))"},
      {kTypeObject, kOpFamilyEqual, kTypeObject, "=V(toV(varO),toV(varO))"},
      {kTypeCString, kOpFamilyEqual, kTypeString, "=I(to$(varZ),var$)"},
  };
  for (const BinaryCase& c : cases) {
    ParseNode* node = nullptr;
    // The node is assigned through a captured reference, so one call to the builder yields both
    // the error code and the tree for the shape check.
    EXPECT_EQ(ErrorOf([&] { node = BuildBinaryOperator(Value(c.left), c.family, Value(c.right)); }),
              0)
        << c.shape;
    EXPECT_EQ(Shape(node), c.shape);
  }
}

// A Double compared with a Single is compared at Single precision: the
// rounding routine at run time, or a constant rounded now.
TEST_F(ExprOpsTest, ADoubleComparedWithASingleIsNarrowed) {
  // A shape would show just "builtinD" here, so the slot is checked to tell which routine wraps
  // the Double.
  ParseNode* node = BuildBinaryOperator(Value(kTypeDouble), kOpFamilyLess, Value(kTypeSingle));
  ASSERT_EQ(node->children[0]->kind, kOpCallBuiltIn);
  EXPECT_EQ(GetCallRoutine(node->children[0]).slot,
            static_cast<int32_t>(BuiltInSlot::RoundToSingle));

  // 0.1 as a Double and 0.1f widened to a Double differ from about the ninth decimal. The constant
  // stays a Double but must hold the rounded value, or it could not equal a Single variable set to
  // 0.1.
  node = BuildBinaryOperator(NewDoubleConstant(0.1, nullptr), kOpFamilyEqual, Value(kTypeSingle));
  ASSERT_TRUE(IsConstantKind(node->children[0]->kind));
  EXPECT_EQ(node->children[0]->value.doubleValue, static_cast<double>(0.1f));
}

struct RefusedCase {
  int32_t left;
  int32_t family;
  int32_t right;
  int32_t error;
};

TEST_F(ExprOpsTest, OperandsOutsideAnOperatorsTypesAreRefused) {
  // Code 13 is the type mismatch of operands that don't unify, such as String with Integer. The
  // negative codes name an operator that has no form for its operands: -115 for arithmetic on
  // Strings, -114 for adding records, -117 for a logical operator, -116 for a comparison.
  // Concatenation gives -202 for a record on either side.
  const RefusedCase cases[] = {
      {kTypeString, kOpFamilySubtract, kTypeInteger, 13},
      {kTypeString, kOpFamilyAdd, kTypeInteger, 13},
      {kTypeUserType, kOpFamilyAdd, kTypeInteger, 13},
      {kTypeString, kOpFamilySubtract, kTypeString, -115},
      {kTypeString, kOpFamilyPower, kTypeString, -115},
      {kTypeUserType, kOpFamilyAdd, kTypeUserType, -114},
      {kTypeString, kOpFamilyAnd, kTypeString, -117},
      {kTypeUserType, kOpFamilyConcat, kTypeInteger, -202},
      {kTypeString, kOpFamilyConcat, kTypeUserType, -202},
      {kTypeUserType, kOpFamilyEqual, kTypeUserType, -116},
      // Types without a comparison instruction are refused while compiling.
      {kTypeAddress, kOpFamilyEqual, kTypeAddress, -116},
      {kTypeInt32, kOpFamilyLess, kTypeInt32, -116},
  };
  for (const RefusedCase& c : cases) {
    EXPECT_EQ(ErrorOf([&] { BuildBinaryOperator(Value(c.left), c.family, Value(c.right)); }),
              c.error)
        << c.left << " " << c.family << " " << c.right;
  }
}

TEST_F(ExprOpsTest, ALogicalOperatorOnNullAndAStringRaisesTypeMismatch) {
  // The left operand is a Variant, so this isn't the String And String of the table above, which
  // gives -117; the code here is that of a type mismatch.
  EXPECT_EQ(
      ErrorOf([&] { BuildBinaryOperator(NullConstant(), kOpFamilyAnd, NewStringConstant("x")); }),
      13);
}

TEST_F(ExprOpsTest, AVariantConstantComparedWithAStringBecomesTextUnlessItIsNull) {
  ValueCell seven{};
  seven.variant.vt = VT_I2;
  seven.variant.iVal = 7;
  ParseNode* node = BuildBinaryOperator(NewConstantNode(kTypeVariant, &seven), kOpFamilyEqual,
                                        NewStringConstant("7"));
  // The constant keeps its Variant kind; what changes is the tag inside, from VT_I2 to VT_BSTR, so
  // 7 and "7" are compared as texts.
  ASSERT_EQ(node->children[0]->kind, kOpConstantVariant);
  EXPECT_EQ(node->children[0]->value.variant.vt, VT_BSTR);

  // Null stays for run time, where the text conversion keeps it.
  node = BuildBinaryOperator(NullConstant(), kOpFamilyEqual, NewStringConstant("7"));
  EXPECT_EQ(Shape(node), "=V(textV(constV),constV)");
}

// The family field also takes intrinsic codes such as kIntrinsicLen. In the table of refused
// operands the shape is empty and isn't read.
struct UnaryCase {
  int32_t family;
  int32_t operand;
  const char* shape;
};

TEST_F(ExprOpsTest, UnaryOperatorsAndIntrinsicsTypeTheirResults) {
  // Int of a Long adds no node, since a Long is already whole. Sgn gives an Integer except for a
  // Variant, which stays a Variant. Not on a Single works on a Long. Chr is built as the String
  // form and then converted to a Variant, while ChrString leaves out that last step.
  const UnaryCase cases[] = {
      {kOpFamilyNegate, kTypeInteger, "negI(varI)"},
      {kOpFamilyAbs, kTypeCurrency, "AbsC(varC)"},
      {kOpFamilySgn, kTypeDouble, "SgnI(varD)"},
      {kOpFamilySgn, kTypeVariant, "SgnV(varV)"},
      {kOpFamilyNot, kTypeSingle, "NotL(toL(varS))"},
      {kOpFamilyNot, kTypeInteger, "NotI(varI)"},
      {kOpFamilyFix, kTypeDouble, "FixD(varD)"},
      {kOpFamilyInt, kTypeLong, "varL"},
      {kIntrinsicVarType, kTypeObject, "VarTypeI(wrapV(varO))"},
      {kIntrinsicCVDate, kTypeInteger, "CVDateV(toV(varI))"},
      {kIntrinsicAsc, kTypeVariant, "AscI(to$(varV))"},
      {kIntrinsicChr, kTypeInteger, "toV(Chr$(varI))"},
      {kIntrinsicChrString, kTypeLong, "Chr$(toI(varL))"},
      {kIntrinsicLen, kTypeString, "LenL(var$)"},
      {kIntrinsicLenB, kTypeVariant, "LenBV(varV)"},
  };
  for (const UnaryCase& c : cases) {
    ParseNode* node = nullptr;
    EXPECT_EQ(ErrorOf([&] { node = BuildUnaryOperator(c.family, Value(c.operand)); }), 0)
        << c.shape;
    EXPECT_EQ(Shape(node), c.shape);
  }
}

TEST_F(ExprOpsTest, UnaryOperatorsRefuseOtherOperands) {
  const UnaryCase cases[] = {
      {kOpFamilyNegate, kTypeObject, ""}, {kOpFamilyNot, kTypeString, ""},
      {kOpFamilyAbs, kTypeUserType, ""},  {kIntrinsicAsc, kTypeInteger, ""},
      {kIntrinsicLen, kTypeInteger, ""},  {kIntrinsicCVDate, kTypeAddress, ""},
  };
  for (const UnaryCase& c : cases)
    EXPECT_EQ(ErrorOf([&] { BuildUnaryOperator(c.family, Value(c.operand)); }), 13)
        << c.family << " " << c.operand;
}

TEST_F(ExprOpsTest, UnaryOperatorsFoldConstants) {
  // Not converts the Single to a Long first, so the constant changes its kind: 2.5 becomes 2 and
  // ~2 is -3. Rounding halves upwards would give 3 and then -4.
  ParseNode* node = BuildUnaryOperator(kOpFamilyNot, NewSingleConstant(2.5f, nullptr));
  ASSERT_EQ(node->kind, kOpConstantLong);
  EXPECT_EQ(node->value.longValue, ~2);  // 2.5 rounds to the even 2
  node = BuildUnaryOperator(kOpFamilyNegate, NewIntegerConstant(5, nullptr));
  ASSERT_EQ(node->kind, kOpConstantInteger);
  EXPECT_EQ(node->value.integer, -5);
}

TEST_F(ExprOpsTest, ACurrencyToDoubleConversionIsNeverFolded) {
  ValueCell value{};
  // A Currency is stored as a whole number of ten-thousandths, so 25000 is 2.5. The conversion
  // node must stay over the constant, while the Integer 3 below becomes a Long constant at once.
  // The fold tests expect FoldUnary to fold Currency to Double, so the exception belongs to
  // CoerceNode.
  value.currency = 25000;
  ParseNode* currency = NewConstantNode(kTypeCurrency, &value);
  EXPECT_EQ(Shape(CoerceNode(kTypeDouble, currency, false)), "toD(constC)");
  EXPECT_EQ(Shape(CoerceNode(kTypeLong, NewIntegerConstant(3, nullptr), false)), "constL");
}

TEST_F(ExprOpsTest, ConversionsRefuseRecordsObjectsAndArrays) {
  EXPECT_EQ(ErrorOf([&] { CoerceNode(kTypeInteger, Value(kTypeUserType), false); }), 13);
  EXPECT_EQ(ErrorOf([&] { CoerceNode(kTypeObject, Value(kTypeVariant), false); }), 13);
  EXPECT_EQ(ErrorOf([&] { CoerceNode(kTypeLong, Value(kTypeObject), false); }), 13);
  // CoerceNumeric has a code of its own for a String, -118, where the CoerceNode calls above give
  // 13.
  EXPECT_EQ(ErrorOf([&] { CoerceNumeric(kTypeLong, Value(kTypeString)); }), -118);
  EXPECT_EQ(Shape(CoerceNode(kTypeVariant, Value(kTypeObject), true)), "toV(varO)");
}

TEST_F(ExprOpsTest, LikeCallsTheRoutineOnVariants) {
  // Both texts go in as Variants and the result is a Variant, even for two Strings.
  ParseNode* node = BuildLike(Value(kTypeString), Value(kTypeString));
  EXPECT_EQ(Shape(node), "builtinV(toV(var$),toV(var$))");
  EXPECT_EQ(GetCallRoutine(node).slot, static_cast<int32_t>(BuiltInSlot::Like));
}

TEST_F(ExprOpsTest, IsComparesObjectReferences) {
  // A Variant operand is unwrapped to the object it holds, while an Object is used as it is. An
  // Integer can't hold a reference, hence -211.
  EXPECT_EQ(Shape(BuildIs(Value(kTypeObject), Value(kTypeVariant))), "IsI(varO,unwrapO(varV))");
  EXPECT_EQ(ErrorOf([&] { BuildIs(Value(kTypeObject), Value(kTypeInteger)); }), -211);
}

// The first argument is the value being selected on, the last the Case item. Unlike an ordinary
// comparison, Variant with String leaves the Variant without the textV wrapper. Double with Single
// is still compared at Single precision, through the same rounding call on the Double.
TEST_F(ExprOpsTest, CaseItemsAreConvertedToTheOperandsType) {
  EXPECT_EQ(Shape(BuildCaseComparison(Value(kTypeLong), kOpFamilyEqual, Value(kTypeInteger))),
            "=I(varL,toL(varI))");
  EXPECT_EQ(Shape(BuildCaseComparison(Value(kTypeVariant), kOpFamilyLess, Value(kTypeString))),
            "<V(varV,toV(var$))");
  EXPECT_EQ(Shape(BuildCaseComparison(Value(kTypeDouble), kOpFamilyEqual, Value(kTypeSingle))),
            "=I(builtinD(varD),toD(varS))");
  EXPECT_EQ(Shape(WrapVariantCaseOperand(Value(kTypeVariant))), "nullcheckV(varV)");
  EXPECT_EQ(ErrorOf([&] {
              BuildCaseComparison(Value(kTypeString), kOpFamilyEqual, Value(kTypeInteger));
            }),
            13);
  EXPECT_EQ(ErrorOf([&] {
              BuildCaseComparison(Value(kTypeAddress), kOpFamilyEqual, Value(kTypeAddress));
            }),
            -116);
  // Two constants are compared while building: 2 < 3 holds, and True as an Integer is -1.
  ParseNode* folded = BuildCaseComparison(NewIntegerConstant(2, nullptr), kOpFamilyLess,
                                          NewIntegerConstant(3, nullptr));
  ASSERT_EQ(folded->kind, kOpConstantInteger);
  EXPECT_EQ(folded->value.integer, -1);
}

TEST_F(ExprOpsTest, ArithmeticIsWidenedToTheDestinationsPrecision) {
  ParseNode* product =
      BuildBinaryOperator(Value(kTypeSingle), kOpFamilyMultiply, Value(kTypeSingle));
  // The operands are converted before the multiplication. Converting the finished product instead,
  // as toD(*S(varS,varS)), would keep the rounding to Single.
  EXPECT_EQ(Shape(PropagateNumericType(kTypeDouble, product)), "*D(toD(varS),toD(varS))");

  // i / 2 divides Singles; a Variant destination divides Variants.
  ParseNode* quotient =
      BuildBinaryOperator(Value(kTypeInteger), kOpFamilyDivide, Value(kTypeInteger));
  EXPECT_EQ(Shape(PropagateNumericType(kTypeVariant, quotient)), "/V(toV(varI),toV(varI))");

  // An explicit conversion keeps its own type over the widened operand.
  ParseNode* sum = BuildBinaryOperator(Value(kTypeSingle), kOpFamilyAdd, Value(kTypeSingle));
  // The inner conversion to Double disappears because the sum itself becomes a Double. The outer
  // conversion stays and nothing widens it again, so the result is still rounded to Single.
  ParseNode* explicitSingle = CoerceNode(kTypeSingle, CoerceNode(kTypeDouble, sum, false), true);
  EXPECT_EQ(Shape(PropagateNumericType(kTypeDouble, explicitSingle)),
            "toS(+D(toD(varS),toD(varS)))");

  // Constants are folded on the way.
  ParseNode* constants = BuildBinaryOperator(NewIntegerConstant(2, nullptr), kOpFamilyAdd,
                                             NewIntegerConstant(3, nullptr));
  ParseNode* folded = PropagateNumericType(kTypeInteger, constants);
  ASSERT_EQ(folded->kind, kOpConstantInteger);
  EXPECT_EQ(folded->value.integer, 5);
}

TEST_F(ExprOpsTest, AssignedValuesAreConvertedToTheTargetsType) {
  EXPECT_EQ(Shape(CoerceForAssignment(kTypeLong, false, Value(kTypeInteger))), "toL(varI)");
  EXPECT_EQ(Shape(CoerceForAssignment(kTypeVariant, false, Value(kTypeString))), "toV(var$)");
  EXPECT_EQ(Shape(CoerceForAssignment(kTypeString, false, Value(kTypeVariant))), "to$(varV)");
  EXPECT_EQ(
      ErrorOf([&] { CoerceForAssignment(kTypeString, false, NewIntegerConstant(5, nullptr)); }),
      13);
  // With true as the second argument a number may go into a String, by way of a Variant. With
  // false, as above, it is a type mismatch.
  EXPECT_EQ(Shape(CoerceForAssignment(kTypeString, true, Value(kTypeInteger))), "to$(toV(varI))");
  EXPECT_EQ(ErrorOf([&] { CoerceForAssignment(kTypeArray, false, Value(kTypeArray)); }), 13);
  EXPECT_EQ(ErrorOf([&] { CoerceForAssignment(kTypeInteger, false, Value(kTypeObject)); }), 13);
}

TEST_F(ExprOpsTest, AssignmentStoresThroughTheTarget) {
  EXPECT_EQ(Shape(BuildAssignment(Value(kTypeLong), Value(kTypeInteger))), "letL(toL(varI))");
  // The number 5 into a String is refused unless the target allows it.
  EXPECT_EQ(ErrorOf([&] { BuildAssignment(Value(kTypeString), NewIntegerConstant(5, nullptr)); }),
            13);
  ParseNode* target = Value(kTypeString);
  // The flag on the target's symbol has the effect of passing true to CoerceForAssignment: the
  // Integer reaches the String through a Variant.
  target->symbol->flags |= kFlagRegistryProperty;
  EXPECT_EQ(Shape(BuildAssignment(target, Value(kTypeInteger))), "let$(to$(toV(varI)))");
  EXPECT_EQ(ErrorOf([&] { BuildAssignment(NewIntegerConstant(1, nullptr), Value(kTypeInteger)); }),
            -163);
}

TEST_F(ExprOpsTest, AnObjectNeedsSetExceptForAFunctionsOwnName) {
  // A Variant could hold the object, yet a plain assignment is refused with 425.
  EXPECT_EQ(ErrorOf([&] { BuildAssignment(Value(kTypeVariant), Value(kTypeObject)); }), 425);
  BiSymbol* function = Procedure("MakeObject", kTypeObject);
  // MakeObject has to be the open procedure, so that its name on the left stands for the
  // function's own result.
  OpenProcedure(function);
  ParseNode* statement = nullptr;
  EXPECT_EQ(ErrorOf([&] {
              statement = BuildAssignment(NewVariableNode(function, nullptr), Value(kTypeObject));
            }),
            0);
  EXPECT_EQ(Shape(statement), "letO(varO)");
}

// The binder's Mid call on the left of "=" becomes the Mid statement on a
// reference to the variable; the character form is taken in every code
// page, the byte form only for MidB.
TEST_F(ExprOpsTest, MidAssignmentTakesTheCharacterFormUnlessMidBWasWritten) {
  // Makes the call by hand as BuildAssignment expects it: two Longs, then the text variable as the
  // last child. The text type is also the type of the call, which separates the Variant form from
  // the String form.
  auto midCall = [&](BuiltInSlot slot, int32_t textType) {
    ParseNode* call =
        NewNode(kOpCallBuiltIn, nullptr, 3,
                {NewLongConstant(2, nullptr), NewLongConstant(1, nullptr), Value(textType)});
    call->type = textType;
    call->flags |= kNodeMidAssignment;
    SetCallBuiltIn(call, static_cast<int32_t>(slot));
    return call;
  };
  struct Case {
    BuiltInSlot written;
    int32_t textType;
    BuiltInSlot statement;
    const char* shape;
  };
  // The assigned value takes the place of the variable's read, and the variable moves to the end
  // as an address for the statement to write through. Mid and MidB give equal shapes, so the slot
  // check below is what tells them apart.
  const Case cases[] = {
      {BuiltInSlot::Mid, kTypeVariant, BuiltInSlot::MidStatement,
       "builtin-(constL,constL,toV(var$),addrA)"},
      {BuiltInSlot::Mid_, kTypeString, BuiltInSlot::Mid_Statement,
       "builtin-(constL,constL,var$,addrA)"},
      {BuiltInSlot::MidB, kTypeVariant, BuiltInSlot::MidBStatement,
       "builtin-(constL,constL,toV(var$),addrA)"},
      {BuiltInSlot::MidB_, kTypeString, BuiltInSlot::MidB_Statement,
       "builtin-(constL,constL,var$,addrA)"},
  };
  for (const Case& c : cases) {
    ParseNode* statement = BuildAssignment(midCall(c.written, c.textType), Value(kTypeString));
    EXPECT_EQ(Shape(statement), c.shape);
    EXPECT_EQ(GetCallRoutine(statement).slot, static_cast<int32_t>(c.statement));
  }
  // A text constant has no variable behind it to take a reference to, so the assignment is
  // refused.
  ParseNode* notVariable = midCall(BuiltInSlot::Mid_, kTypeString);
  notVariable->children[2] = NewStringConstant("abc");
  EXPECT_EQ(ErrorOf([&] { BuildAssignment(notVariable, Value(kTypeString)); }), -106);
}

TEST_F(ExprOpsTest, DateTimeAndErrAssignmentsCallTheirStatements) {
  // The call gets no routine slot, so the flag has to select the statement. The type selects its
  // form: Variant gives DateStatement, String gives Time_Statement.
  auto statementCall = [&](uint32_t flag, int32_t type) {
    ParseNode* call = NewNode(kOpCallBuiltIn, nullptr, 0);
    call->type = type;
    call->flags |= flag;
    return call;
  };
  ParseNode* date =
      BuildAssignment(statementCall(kNodeDateAssignment, kTypeVariant), Value(kTypeString));
  EXPECT_EQ(Shape(date), "builtin-(toV(var$))");
  EXPECT_EQ(GetCallRoutine(date).slot, static_cast<int32_t>(BuiltInSlot::DateStatement));
  ParseNode* time =
      BuildAssignment(statementCall(kNodeTimeAssignment, kTypeString), Value(kTypeString));
  EXPECT_EQ(GetCallRoutine(time).slot, static_cast<int32_t>(BuiltInSlot::Time_Statement));
  ParseNode* err =
      BuildAssignment(statementCall(kNodeErrAssignment, kTypeInteger), Value(kTypeLong));
  EXPECT_EQ(Shape(err), "builtin-(toN(toI(varL)))");
  EXPECT_EQ(GetCallRoutine(err).slot, static_cast<int32_t>(BuiltInSlot::ErrStatement));
}

TEST_F(ExprOpsTest, ElementsAndPropertiesAreStoredThroughTheirForms) {
  // An element store takes the value first and then the subscript; the indirect store below takes
  // the address first and then the value.
  ParseNode* element = NewNode(kOpLoadElement, nullptr, 1, {NewIntegerConstant(1, nullptr)});
  element->type = kTypeLong;
  EXPECT_EQ(Shape(BuildAssignment(element, Value(kTypeLong))), "storeelemL(varL,constI)");
  ParseNode* field = NewNode(kOpFamilyLoadIndirect, nullptr, 1, {Value(kTypeAddress)});
  field->type = kTypeInteger;
  EXPECT_EQ(Shape(BuildAssignment(field, Value(kTypeInteger))), "store@I(varA,varI)");

  // A property read becomes a call of its Let accessor with the value first.
  BiSymbol* property = NewSymbol("Caption", kSymbolProperty);
  KeptSymbols().push_back(property);
  ParseNode* read = NewNode(kOpCallProcedure, nullptr, 1, {Value(kTypeObject)});
  read->symbol = property;
  read->type = kTypeString;
  read->flags |= kNodeLateBound;
  ParseNode* let = BuildAssignment(read, Value(kTypeString));
  EXPECT_EQ(Shape(let), "call-(var$,varO)");
  EXPECT_TRUE(let->flags & kNodeLetAccessor);
  // The same property now becomes read-only, after its Let call was accepted, so the flag is what
  // brings the refusal.
  property->flags |= kFlagReadOnly;
  ParseNode* readOnly = NewNode(kOpCallProcedure, nullptr, 0);
  readOnly->symbol = property;
  readOnly->type = kTypeString;
  readOnly->flags |= kNodeLateBound;
  EXPECT_EQ(ErrorOf([&] { BuildAssignment(readOnly, Value(kTypeString)); }), -171);
}

TEST_F(ExprOpsTest, TypeOfTestsAnObjectAgainstAClass) {
  // An Object type code makes this symbol a class, unlike the record type of the fixture. Long,
  // tried at the end, is a type but not a class and gives -260.
  BiSymbol* shape = NewSymbol("Shape", kSymbolType);
  shape->typeCode = kTypeObject;
  KeptSymbols().push_back(shape);
  TokenRecord* type = Punctuation(kTokenTypeName);
  type->symbol = shape;
  ParseNode* test = BuildTypeOfIs(Value(kTypeVariant), type);
  EXPECT_EQ(Shape(test), "builtinI(const$,unwrapO(varV))");
  EXPECT_EQ(GetCallRoutine(test).slot, static_cast<int32_t>(BuiltInSlot::TypeOfIs));
  EXPECT_EQ(ErrorOf([&] { BuildTypeOfIs(Value(kTypeInteger), type); }), -211);
  type->symbol = PredefinedTypeSymbol(kTypeLong);
  EXPECT_EQ(ErrorOf([&] { BuildTypeOfIs(Value(kTypeObject), type); }), -260);
}

// Trees deeper than the limit stop the compile instead of the recursive
// walks over them.
TEST_F(ExprOpsTest, ExpressionsNestedTooDeeplyAreTooComplex) {
  ParseNode* sum = Value(kTypeLong);
  // The sum grows by one level a turn. Counting the lone variable as level one, this loop ends at
  // kMaxExpressionDepth - 1, and the four additions below must then cross the limit.
  for (int i = 0; i < kMaxExpressionDepth - 2; ++i)
    sum = BuildBinaryOperator(sum, kOpFamilyAdd, Value(kTypeLong));
  EXPECT_EQ(ErrorOf([&] {
              for (int i = 0; i < 4; ++i)
                sum = BuildBinaryOperator(sum, kOpFamilyAdd, Value(kTypeLong));
            }),
            -9);
}

}  // namespace
