/*
 * Calls the statement builders directly, without source text, and compares the procedure body they
 * leave with a compact string. In that string jf and jt are jumps taken on a false or true test,
 * goto is a plain jump, L places a label and | marks a statement boundary. Open blocks and the
 * current procedure are kept outside the fixture, so a test that leaves blocks open calls
 * ResetStatementBlocks and Begin before its next scenario. Refusals are read as message numbers
 * through ErrorOf.
 */
#include "test_stmt_fixture.h"

// If, Do, While and Select blocks, nested and mis-nested, and Exit from
// each kind of block.

namespace {

// Gives each test an open Sub named P and two Integer variables. Tests that begin further
// procedures go on reading the same two symbols.
class BlocksTest : public StatementTest {
protected:
  void SetUp() override {
    StatementTest::SetUp();
    procedure_ = Begin("P");
    a_ = Variable("a", kTypeInteger);
    b_ = Variable("b", kTypeInteger);
  }

  BiSymbol* procedure_ = nullptr;
  BiSymbol* a_ = nullptr;
  BiSymbol* b_ = nullptr;
};

TEST_F(BlocksTest, BoundaryIndexesCountStatementsOfOneLine) {
  Boundary(1);
  Boundary(1);
  Boundary(2);
  EXPECT_EQ(Body(), "|0 |1 |0");
}

// The If takes two labels, 2 for the next branch and 3 for the end. Every later branch first emits
// goto3, so the branch before it skips the rest, then places the pending label. ElseIf takes a new
// pending label, 4, which Else places in turn.
TEST_F(BlocksTest, IfElseIfElseJumpsPastTheOtherBranches) {
  AppendStatement(BeginIfBlock(Read(a_)));
  AppendStatement(NewReturnNode());
  AppendStatement(BuildElseIf(Read(b_)));
  AppendStatement(NewReturnNode());
  AppendStatement(BuildElse());
  AppendStatement(NewReturnNode());
  AppendStatement(EndIfBlock());
  EXPECT_EQ(Body(), "jf2(varI) ret goto3 L2 jf4(varI) ret goto3 L4 ret L3");
}

// Both labels are placed even though nothing jumps to L3, because End If emits the pending label
// and the end label alike.
TEST_F(BlocksTest, IfWithoutElseEndsWithItsPendingLabel) {
  AppendStatement(BeginIfBlock(Read(a_)));
  AppendStatement(EndIfBlock());
  EXPECT_EQ(Body(), "jf2(varI) L2 L3");
}

// A Single test is wrapped in a conversion to Long, while a Variant goes to the jump unconverted.
TEST_F(BlocksTest, TestsOtherThanIntegerLongOrVariantAreReadAsLong) {
  BiSymbol* s = Variable("s", kTypeSingle);
  BiSymbol* v = Variable("v", kTypeVariant);
  AppendStatement(BeginIfBlock(Read(s)));
  AppendStatement(BuildElseIf(Read(v)));
  EXPECT_EQ(Body(), "jf2(toL(varS)) goto3 L2 jf4(varV)");
}

TEST_F(BlocksTest, TestsThatAreNotNumericAreRefused) {
  BiSymbol* text = Variable("t", kTypeString);
  EXPECT_EQ(ErrorOf([&] { BeginIfBlock(Read(text)); }), -177);
  EXPECT_EQ(ErrorOf([&] { BeginDoBlock(Keyword(kTokenDo), Read(text)); }), -177);
}

// The inner If takes labels 4 and 5, so its End If places those. The Else that follows belongs to
// the outer If again and uses 3 and 2.
TEST_F(BlocksTest, NestedIfsCloseInnermostFirst) {
  AppendStatement(BeginIfBlock(Read(a_)));
  AppendStatement(BeginIfBlock(Read(b_)));
  AppendStatement(EndIfBlock());
  AppendStatement(BuildElse());
  AppendStatement(EndIfBlock());
  EXPECT_EQ(Body(), "jf2(varI) jf4(varI) L4 L5 goto3 L2 L3");
}

// In the last case the If is still open, but a Do was opened inside it, so End If finds the wrong
// innermost block and gives the same -186 as with no If at all.
TEST_F(BlocksTest, MisplacedIfPartsAreRefused) {
  struct Case {
    const char* name;
    std::function<void()> open;
    std::function<void()> step;
    int32_t message;
  };
  const Case cases[] = {
      {"ElseIf outside If", [] {}, [&] { BuildElseIf(Read(a_)); }, -183},
      {"Else outside If", [] {}, [] { BuildElse(); }, -185},
      {"End If outside If", [] {}, [] { EndIfBlock(); }, -186},
      {"second Else", [&] { BeginIfBlock(Read(a_)); BuildElse(); }, [] { BuildElse(); }, -184},
      {"ElseIf after Else", [&] { BeginIfBlock(Read(a_)); BuildElse(); },
       [&] { BuildElseIf(Read(b_)); }, -184},
      {"End If closing a Do", [&] { BeginIfBlock(Read(a_)); BeginDoBlock(Keyword(kTokenDo), nullptr); },
       [] { EndIfBlock(); }, -186},
  };
  for (const Case& c : cases) {
    // The case's position in the table gives every procedure its own name, Q0, Q1 and so on.
    BiSymbol* procedure = Begin((std::string("Q") + std::to_string(&c - cases)).c_str());
    ASSERT_NE(procedure, nullptr);
    c.open();
    // Only the step runs under ErrorOf, so the message checked comes from the misplaced part and
    // not from the blocks opened before it.
    EXPECT_EQ(ErrorOf(c.step), c.message) << c.name;
    ResetStatementBlocks();
  }
}

// Label 2 is the top of the loop and 3 its exit. A test at the top jumps out, so While uses jf3
// and Until jt3. A test at the bottom jumps back, so the senses swap: While uses jt2 and Until
// jf2. With no test at the bottom, a plain goto2 closes the loop.
TEST_F(BlocksTest, DoLoopTestsAtTopOrBottom) {
  struct Case {
    bool topUntil;
    bool withTop;
    bool bottomUntil;
    bool withBottom;
    const char* body;
  };
  const Case cases[] = {
      {false, true, false, false, "L2 |0 jf3(varI) ret goto2 L3"},
      {true, true, false, false, "L2 |0 jt3(varI) ret goto2 L3"},
      {false, false, false, true, "L2 |0 ret jt2(varI) L3"},
      {false, false, true, true, "L2 |0 ret jf2(varI) L3"},
      {false, false, false, false, "L2 |0 ret goto2 L3"},
  };
  for (const Case& c : cases) {
    ResetStatementBlocks();
    Begin((std::string("D") + std::to_string(&c - cases)).c_str());
    ParseNode* top = nullptr;
    if (c.withTop) {
      top = Read(a_);
      // Until is carried as a flag on the root node of the test; a node without it is a While
      // test.
      if (c.topUntil) top->flags |= kNodeUntilTest;
    }
    AppendStatement(BeginDoBlock(Keyword(kTokenDo), top));
    AppendStatement(NewReturnNode());
    ParseNode* bottom = nullptr;
    if (c.withBottom) {
      bottom = Read(a_);
      if (c.bottomUntil) bottom->flags |= kNodeUntilTest;
    }
    AppendStatement(EndDoBlock(Keyword(kTokenLoop), bottom, false));
    EXPECT_EQ(Body(), c.body);
  }
}

TEST_F(BlocksTest, WhileWendLoopsBackToItsTest) {
  AppendStatement(BeginWhileBlock(Keyword(kTokenWhile), Read(a_)));
  AppendStatement(NewReturnNode());
  AppendStatement(EndWhileBlock(Keyword(kTokenWend)));
  EXPECT_EQ(Body(), "L2 |0 jf3(varI) ret goto2 L3");
}

// A test at both ends gives -180. Loop gives -181 both with no block open and when the innermost
// block is a While, and Wend closing a Do gives -182.
TEST_F(BlocksTest, MisnestedLoopsAreRefused) {
  EXPECT_EQ(ErrorOf([&] {
              BeginDoBlock(Keyword(kTokenDo), Read(a_));
              EndDoBlock(Keyword(kTokenLoop), Read(b_), false);
            }),
            -180);
  ResetStatementBlocks();
  Begin("Q1");
  EXPECT_EQ(ErrorOf([&] { EndDoBlock(Keyword(kTokenLoop), nullptr, false); }), -181);
  EXPECT_EQ(ErrorOf([&] {
              BeginDoBlock(Keyword(kTokenDo), nullptr);
              EndWhileBlock(Keyword(kTokenWend));
            }),
            -182);
  ResetStatementBlocks();
  Begin("Q2");
  EXPECT_EQ(ErrorOf([&] {
              BeginWhileBlock(Keyword(kTokenWhile), Read(a_));
              EndDoBlock(Keyword(kTokenLoop), nullptr, false);
            }),
            -181);
}

// The Do owns labels 2 and 3, the While 4 and 5, and the If starts at 6. Exit Do passes over the
// two inner blocks and jumps to 3, the end of the Do. With only a While open there is no Do to
// leave, hence -179.
TEST_F(BlocksTest, ExitDoLeavesTheInnermostDoOnly) {
  AppendStatement(BeginDoBlock(Keyword(kTokenDo), nullptr));
  AppendStatement(BeginWhileBlock(Keyword(kTokenWhile), Read(a_)));
  AppendStatement(BeginIfBlock(Read(b_)));
  AppendStatement(BuildExitDo());
  EXPECT_EQ(Body(), "L2 |0 L4 |1 jf5(varI) jf6(varI) goto3");
  ResetStatementBlocks();
  Begin("Q");
  AppendStatement(BeginWhileBlock(Keyword(kTokenWhile), Read(a_)));
  EXPECT_EQ(ErrorOf([] { BuildExitDo(); }), -179);
}

// Exit is allowed from inside an open If. A Property Get is begun with kTokenGet but left with
// kTokenProperty, so the two keywords differ for the same procedure.
TEST_F(BlocksTest, ExitProcedureNeedsItsKindOfProcedure) {
  AppendStatement(BeginIfBlock(Read(a_)));
  AppendStatement(BuildExitProcedure(Keyword(kTokenSub)));
  EXPECT_EQ(Body(), "jf2(varI) exit1");
  EXPECT_EQ(ErrorOf([] { BuildExitProcedure(Keyword(kTokenFunction)); }), -191);
  EXPECT_EQ(ErrorOf([] { BuildExitProcedure(Keyword(kTokenProperty)); }), -239);
  ResetStatementBlocks();
  Begin("F", kTokenFunction, kTypeInteger);
  EXPECT_EQ(ErrorOf([] { BuildExitProcedure(Keyword(kTokenSub)); }), -190);
  EXPECT_EQ(ErrorOf([] { BuildExitProcedure(Keyword(kTokenFunction)); }), 0);
  ResetStatementBlocks();
  Begin("G", kTokenGet, kTypeInteger);
  EXPECT_EQ(ErrorOf([] { BuildExitProcedure(Keyword(kTokenProperty)); }), 0);
}

// Each kind of block has its own message when the procedure ends around it. The opening call runs
// outside ErrorOf, so the number can only come from EndProcedure.
TEST_F(BlocksTest, UnclosedBlocksAreReportedAtTheEndOfTheProcedure) {
  struct Case {
    const char* name;
    std::function<void()> open;
    int32_t message;
  };
  BiSymbol* counter = a_;
  const Case cases[] = {
      {"For", [&] { AppendStatement(BuildForStatement(Read(counter), Int(1), Int(2), nullptr)); }, -193},
      {"While", [&] { BeginWhileBlock(Keyword(kTokenWhile), Read(a_)); }, -194},
      {"Do", [] { BeginDoBlock(Keyword(kTokenDo), nullptr); }, -195},
      {"If", [&] { BeginIfBlock(Read(a_)); }, -196},
      {"Select", [&] { BeginSelectBlock(Read(a_)); }, -255},
  };
  for (const Case& c : cases) {
    ResetStatementBlocks();
    Begin((std::string("U") + c.name).c_str());
    c.open();
    EXPECT_EQ(ErrorOf([] { EndProcedure(Keyword(kTokenSub), {1, 1, 0}); }), c.message) << c.name;
  }
}

// Ending a procedure with the wrong keyword gives the same numbers as the matching wrong Exit:
// -191, -239 and -190.
TEST_F(BlocksTest, EndOfAnotherKindOfProcedureIsRefused) {
  EXPECT_EQ(ErrorOf([] { EndProcedure(Keyword(kTokenFunction), {1, 1, 0}); }), -191);
  EXPECT_EQ(ErrorOf([] { EndProcedure(Keyword(kTokenProperty), {1, 1, 0}); }), -239);
  ResetStatementBlocks();
  Begin("F", kTokenFunction, kTypeInteger);
  EXPECT_EQ(ErrorOf([] { EndProcedure(Keyword(kTokenSub), {1, 1, 0}); }), -190);
}

// Adds helpers that put together Case items the way a Case line needs them: every comparison gets
// its own copy of the Select operand, so a Select block must be open before they are called.
class SelectTest : public BlocksTest {
protected:
  // A Case item comparing a copy of the Select operand with the value.
  static ParseNode* Equal(int16_t value) {
    return BuildCaseComparison(CopySelectExpression(), kOpFamilyEqual, Int(value));
  }
  // A range needs two copies of the operand, one for each bound, joined by And: Between(1, 3)
  // becomes operand >= 1 And operand <= 3, both ends included.
  static ParseNode* Between(int16_t low, int16_t high) {
    ParseNode* lower = BuildCaseComparison(CopySelectExpression(), kOpFamilyGreaterEqual, Int(low));
    ParseNode* upper = BuildCaseComparison(CopySelectExpression(), kOpFamilyLessEqual, Int(high));
    return BuildBinaryOperator(lower, kOpFamilyAnd, upper);
  }
  static void Case(ParseNode* items, uint16_t line = 3) {
    Boundary(line);
    AppendStatement(BuildCaseTest(items, false));
  }
};

// BeginSelectBlock puts the assignment to the temporary into the body itself, so its result isn't
// appended here. The items of one Case are joined by Or. Although Case sets its boundary before
// building the test, goto2 and L3 come out ahead of that boundary, so they close the previous
// branch. Case Else adds no test and no pending label, which leaves only L2 at the end.
TEST_F(SelectTest, EachCaseTestsTheOperandHeldInATemporary) {
  BeginSelectBlock(Read(a_));
  Case(Chain({Between(1, 3), Equal(7)}));
  AppendStatement(NewReturnNode());
  Case(Chain({Equal(9)}), 4);
  Boundary(5);
  AppendStatement(BuildCaseTest(nullptr, true));
  AppendStatement(NewReturnNode());
  Boundary(6);
  AppendStatement(EndSelectBlock());
  EXPECT_EQ(Body(),
            "letI(varI) |0 jf3(OrI(AndI(>=I(varI,constI),<=I(varI,constI)),=I(varI,constI))) ret "
            "goto2 L3 |0 jf4(=I(varI,constI)) goto2 L4 |0 ret |0 L2");
}

// With a constant operand there is no letI, and comparing 5 with 5 is already folded to a constant
// in the jump.
TEST_F(SelectTest, AConstantOperandNeedsNoTemporary) {
  BeginSelectBlock(Int(5));
  Case(Chain({Equal(5)}));
  Boundary(4);
  AppendStatement(EndSelectBlock());
  EXPECT_EQ(Body(), "|0 jf3(constI) |0 L3 L2");
}

TEST_F(SelectTest, EndSelectRightAfterSelectKeepsOnlyTheAssignment) {
  BeginSelectBlock(Read(a_));
  Boundary(2);
  AppendStatement(EndSelectBlock());
  EXPECT_EQ(Body(), "letI(varI) |0 L2");
}

// A boundary alone may stand between Select and the first Case, but a statement there is refused
// with -259, whether a Case or End Select comes next.
TEST_F(SelectTest, StatementsBeforeTheFirstCaseAreRefused) {
  BeginSelectBlock(Read(a_));
  AppendStatement(NewReturnNode());
  Boundary(2);
  EXPECT_EQ(ErrorOf([] { BuildCaseTest(Chain({Equal(1)}), false); }), -259);
  ResetStatementBlocks();
  Begin("Q");
  BeginSelectBlock(Read(a_));
  AppendStatement(NewReturnNode());
  Boundary(2);
  EXPECT_EQ(ErrorOf([] { EndSelectBlock(); }), -259);
}

TEST_F(SelectTest, CaseElseMustComeLastAndOnce) {
  BeginSelectBlock(Read(a_));
  Case(Chain({Equal(1)}));
  BuildCaseTest(nullptr, true);
  Boundary(4);
  EXPECT_EQ(ErrorOf([] { BuildCaseTest(nullptr, true); }), -187);
  EXPECT_EQ(ErrorOf([] { BuildCaseTest(Chain({Equal(1)}), false); }), -187);
}

// The last check has a Select open, but an If inside it is innermost, so End Select is refused
// just as it is with no Select at all.
TEST_F(SelectTest, CaseAndEndSelectOutsideSelectAreRefused) {
  EXPECT_EQ(ErrorOf([] { CopySelectExpression(); }), -188);
  EXPECT_EQ(ErrorOf([] { BuildCaseTest(nullptr, true); }), -188);
  EXPECT_EQ(ErrorOf([] { EndSelectBlock(); }), -189);
  BeginSelectBlock(Read(a_));
  AppendStatement(BeginIfBlock(Read(b_)));
  EXPECT_EQ(ErrorOf([] { EndSelectBlock(); }), -189);
}

}  // namespace
