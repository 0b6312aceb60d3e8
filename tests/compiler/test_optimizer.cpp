/*
 * Builds assignment trees by hand, runs OptimizeStatements over them and compares the instruction
 * listing, or the nodes left behind, with what is expected. The tests share three variables made
 * afresh in SetUp, two Integers in the frame and a Long in the module. Most go through Optimized,
 * which chains, optimizes and lists one statement. The cases cover constant stores, steps of one,
 * other constant steps, statements that stay assignments and a constant of the wrong type.
 */
#include <gtest/gtest.h>

#include <string>

#include "compiler/biopt.h"
#include "emitter_fixture.h"

namespace {

class OptimizerTest : public EmitterTest {
protected:
  void SetUp() override {
    EmitterTest::SetUp();
    // The offsets 8, 16 and 77 come back as operands in the expected listings, so changing one
    // here means changing those texts too.
    x_ = FrameVariable("x", kTypeInteger, 8);
    y_ = FrameVariable("y", kTypeInteger, 16);
    n_ = Variable("n", kTypeLong, kStorageModule, 77);
  }

  // The listing of one statement after the optimizer.
  std::string Optimized(ParseNode* statement) {
    ParseNode* first = Chain({statement});
    // The statement is rewritten in place and stays the head of the chain, so a test may go on
    // looking at the node it passed in.
    EXPECT_EQ(OptimizeStatements(first), first);
    return Listing(first);
  }

  // The step takes its type from the operand alone; a constant of another type is not converted,
  // which the internal error test relies on.
  static ParseNode* Step(int32_t kind, ParseNode* operand, ParseNode* constant) {
    return Node(kind, operand->type, {operand, constant});
  }

  BiSymbol* x_ = nullptr;
  BiSymbol* y_ = nullptr;
  BiSymbol* n_ = nullptr;
};

TEST_F(OptimizerTest, ConstantValuesBecomeConstantStores) {
  BiSymbol* text = Variable("t", kTypeString, kStorageModule, 40);
  BiSymbol* fixed = FrameVariable("f", kTypeString, 24);
  fixed->flags = kFlagFixedString;
  fixed->size = 10;
  BiSymbol* object = FrameVariable("o", kTypeObject, 32);
  BiSymbol* variant = FrameVariable("v", kTypeVariant, 48);
  VARIANT half{};
  half.vt = VT_R8;
  half.dblVal = 0.5;
  ParseNode* stored = Assign(x_, Integer(-3));
  EXPECT_EQ(Optimized(stored), "0: SetFrameInteger 8 -3\n");
  EXPECT_EQ(stored->kind, kNodeConstantAssignment);
  EXPECT_EQ(stored->childCount, 0u);
  EXPECT_EQ(Optimized(Assign(text, String("abc"))), "0: SetModuleString 40 0 \"abc\"\n");
  // The declared size, 10, follows the offset as an operand, and the two-character text is listed
  // without padding.
  EXPECT_EQ(Optimized(Assign(fixed, String("ab"))), "0: SetFrameFixedString 24 10 \"ab\"\n");
  EXPECT_EQ(Optimized(Assign(object, Node(kOpConstantObject, kTypeObject))),
            "0: SetFrameObject 32 nothing\n");
  EXPECT_EQ(Optimized(Assign(variant, Variant(half))), "0: SetFrameVariant 48 variant(5, 0.5)\n");
}

TEST_F(OptimizerTest, AddingOrSubtractingOneToTheTargetItselfIsAnIncrementOrDecrement) {
  EXPECT_EQ(Optimized(Assign(x_, Step(kOpFamilyAdd, Read(x_), Integer(1)))), "0: IncFrameInteger 8\n");
  // Operator and sign count together: x - (-1) adds one and becomes Inc, while n + (-1) further
  // down becomes Dec.
  EXPECT_EQ(Optimized(Assign(x_, Step(kOpFamilySubtract, Read(x_), Integer(-1)))),
            "0: IncFrameInteger 8\n");
  EXPECT_EQ(Optimized(Assign(x_, Step(kOpFamilySubtract, Read(x_), Integer(1)))),
            "0: DecFrameInteger 8\n");
  EXPECT_EQ(Optimized(Assign(n_, Step(kOpFamilyAdd, Read(n_), Long(-1)))), "0: DecModuleLong 77 0\n");
}

TEST_F(OptimizerTest, OtherConstantStepsBecomeImmediateOperands) {
  EXPECT_EQ(Optimized(Assign(x_, Step(kOpFamilyAdd, Read(y_), Integer(5)))),
            "0: LoadFrameInteger 16\n"
            "2: AddImmediateInteger 5\n"
            "4: StoreFrameInteger 8\n");
  EXPECT_EQ(Optimized(Assign(x_, Step(kOpFamilyAdd, Read(y_), Integer(-5)))),
            "0: LoadFrameInteger 16\n"
            "2: AddImmediateInteger -5\n"
            "4: StoreFrameInteger 8\n");
  // A step of one is not enough for Dec: the value read is y and the target is x, so the load and
  // the store stay.
  EXPECT_EQ(Optimized(Assign(x_, Step(kOpFamilySubtract, Read(y_), Integer(1)))),
            "0: LoadFrameInteger 16\n"
            "2: SubtractImmediateInteger 1\n"
            "4: StoreFrameInteger 8\n");
  EXPECT_EQ(Optimized(Assign(n_, Step(kOpFamilyAdd, Read(n_), Long(100000)))),
            "0: LoadModuleLong 77 0\n"
            "3: AddImmediateLong 100000\n"
            "5: StoreModuleLong 77 0\n");
}

TEST_F(OptimizerTest, StepsInsideExpressionsTakeImmediateOperandsToo) {
  // (y + 5) * y and (n - 70000) * n: the step is an operand, not the value.
  EXPECT_EQ(Optimized(Assign(x_, Node(kOpFamilyMultiply, kTypeInteger,
                                      {Step(kOpFamilyAdd, Read(y_), Integer(5)), Read(y_)}))),
            "0: LoadFrameInteger 16\n"
            "2: AddImmediateInteger 5\n"
            "4: LoadFrameInteger 16\n"
            "6: MultiplyInteger\n"
            "7: StoreFrameInteger 8\n");
  EXPECT_EQ(Optimized(Assign(n_, Node(kOpFamilyMultiply, kTypeLong,
                                      {Step(kOpFamilySubtract, Read(n_), Long(70000)), Read(n_)}))),
            "0: LoadModuleLong 77 0\n"
            "3: SubtractImmediateLong 70000\n"
            "5: LoadModuleLong 77 0\n"
            "8: MultiplyLong\n"
            "9: StoreModuleLong 77 0\n");
}

// Four reasons to stay an assignment, one per statement: a member symbol is set, the target is a
// by-reference parameter, its type is Address, or the constant is Long where the target is
// Integer. So p = p + 1 becomes no increment here.
TEST_F(OptimizerTest, MembersReferenceTargetsAndTypesWithoutConstantStoresAreLeftAlone) {
  BiSymbol* parameter = Variable("p", kTypeInteger, kStorageFrame, 0, kFlagByRef);
  BiSymbol* member = Symbol("m", kSymbolTypeMember, kTypeInteger);
  BiSymbol* address = FrameVariable("a", kTypeAddress, 40);
  ParseNode* toMember = Assign(x_, Integer(1));
  toMember->memberSymbol = member;
  ParseNode* toReference = Assign(parameter, Step(kOpFamilyAdd, Read(parameter), Integer(1)));
  ParseNode* toAddress = Assign(address, Node(ConstantKind(kTypeAddress), kTypeAddress));
  ParseNode* mixed = Assign(x_, Long(1));
  ParseNode* first = Chain({toMember, toReference, toAddress, mixed});
  OptimizeStatements(first);
  for (ParseNode* statement : {toMember, toReference, toAddress, mixed}) {
    EXPECT_EQ(statement->kind, kNodeAssignment);
    EXPECT_EQ(statement->childCount, 1u);
  }
  // The value's step still takes its immediate operand, as in any expression.
  EXPECT_EQ(toReference->children[0]->kind, kOpFamilyAddImmediate);
}

TEST_F(OptimizerTest, AStepConstantOfAnotherTypeIsAnInternalError) {
  // Under mode -1 the test expects the error as an exception, with its text captured; the old mode
  // is kept and put back at the end.
  int32_t mode = GetInternalErrorMode();
  SetInternalErrorMode(-1);
  EXPECT_THROW(OptimizeStatements(Chain({Assign(x_, Step(kOpFamilyAdd, Read(y_), Double(1)))})),
               ZuCompileAbandon);
  ASSERT_NE(CapturedInternalErrorText(), nullptr);
  EXPECT_NE(std::string(CapturedInternalErrorText()).find("biopt"), std::string::npos);
  SetInternalErrorMode(mode);
}

}  // namespace
