/*
 * Checks the statements that the For, Next and Exit For builders leave in an open procedure body.
 * The tests open loops, close them, and compare the body as text or look at single nodes. Open
 * blocks live in shared statement state, so a test that needs a fresh body calls
 * ResetStatementBlocks and then Begin with a new procedure name. In the expected texts the first
 * loop takes label 2 for its exit and label 3 for its body.
 */
#include "test_stmt_fixture.h"

// For ... Next with every numeric counter type, with and without Step, the
// entry test decided at compile time or left for run time, Next lists and
// Exit For.

namespace {

class ForTest : public StatementTest {
protected:
  void SetUp() override {
    StatementTest::SetUp();
    Begin("P");
    i_ = Variable("i", kTypeInteger);
    j_ = Variable("j", kTypeInteger);
    n_ = Variable("n", kTypeInteger);
  }

  static void For(BiSymbol* counter, ParseNode* start, ParseNode* end, ParseNode* step = nullptr) {
    AppendStatement(BuildForStatement(Read(counter), start, end, step));
  }

  static void Next(ParseNode* variables = nullptr) { BuildNext(Keyword(kTokenNext), variables); }

  // The kind of the last Next node of the body.
  static int32_t LastNextKind() {
    int32_t kind = 0;
    for (ParseNode* node = stmt_internal::Statements().procedure->statements; node; node = node->next)
      if (node->kind == 28 || node->kind == 50) kind = node->kind;
    return kind;
  }

  // Kind 27 prints as "fortest", so an entry test left for run time shows in the text of the body.
  static bool HasEntryTest() { return Body().find("fortest") != std::string::npos; }

  BiSymbol* i_ = nullptr;
  BiSymbol* j_ = nullptr;
  BiSymbol* n_ = nullptr;
};

TEST_F(ForTest, ConstantBoundsDecideTheEntryAtCompileTime) {
  For(i_, Int(1), Int(10));
  Next();
  EXPECT_EQ(Body(), "resumeat2 letI(constI) letI(constI) resumeat0 L3 next3 L2");
}

TEST_F(ForTest, AVariableBoundLeavesTheEntryTestForRunTime) {
  For(i_, Int(1), Read(n_));
  // The limit is stored from n before the counter gets its start value, and fortest2 names label
  // 2, the exit of the loop.
  EXPECT_EQ(Body(), "resumeat2 letI(varI) letI(constI) fortest2I(constI,varI,constI) L3");
}

TEST_F(ForTest, LoopsThatCannotRunJumpStraightPastTheLoop) {
  struct Case {
    int16_t start, end, step;
    bool entered;
  };
  // A step of 0 enters the loop even for 5 To 1, while 1 To 10 Step -1 and 10 To 1 Step 1 are
  // skipped.
  const Case cases[] = {{1, 10, -1, false}, {10, 1, 1, false}, {1, 1, 1, true},
                        {5, 1, 0, true},    {1, 10, 2, true},  {10, 1, -3, true}};
  for (const Case& c : cases) {
    ResetStatementBlocks();
    Begin(("Q" + std::to_string(&c - cases)).c_str());
    For(i_, Int(c.start), Int(c.end), Int(c.step));
    EXPECT_FALSE(HasEntryTest());
    EXPECT_EQ(Body().find("goto") != std::string::npos, !c.entered)
        << c.start << " To " << c.end << " Step " << c.step;
  }
}

TEST_F(ForTest, EndMinusStartOutsideTheCounterTypeIsTestedAtRunTime) {
  // 30000 minus -30000 is 60000, more than the 32767 an Integer holds, so the entry stays open
  // although both bounds are constants.
  For(i_, Int(-30000), Int(30000));
  EXPECT_TRUE(HasEntryTest());
}

TEST_F(ForTest, EveryNumericCounterType) {
  struct Case {
    int32_t type;
    bool runTimeTest;
    int32_t next;
  };
  // No case has a Step, yet Single, Double and Currency close with node 50 and the others with 28.
  // Only the Variant counter keeps its entry test with these constant bounds.
  const Case cases[] = {{kTypeInteger, false, 28}, {kTypeLong, false, 28},
                        {kTypeSingle, false, 50},  {kTypeDouble, false, 50},
                        {kTypeCurrency, false, 50}, {kTypeVariant, true, 28}};
  for (const Case& c : cases) {
    ResetStatementBlocks();
    Begin(("Q" + std::to_string(c.type)).c_str());
    BiSymbol* counter = Variable(("c" + std::to_string(c.type)).c_str(), c.type);
    For(counter, Int(1), Int(10));
    EXPECT_EQ(HasEntryTest(), c.runTimeTest) << c.type;
    Next();
    EXPECT_EQ(LastNextKind(), c.next) << c.type;
  }
}

TEST_F(ForTest, AStepIsHeldInATemporaryUnlessItIsTheImplicitOne) {
  For(i_, Int(1), Int(10), Int(2));
  Next();
  // Step 2 adds a third store ahead of the loop and closes it with nextstep3. The written Step 1
  // further down gives node 28, as a loop without Step does.
  EXPECT_EQ(Body(), "resumeat2 letI(constI) letI(constI) letI(constI) resumeat0 L3 nextstep3 L2");
  ResetStatementBlocks();
  Begin("Q");
  For(i_, Int(1), Int(10), Int(1));
  Next();
  EXPECT_EQ(LastNextKind(), 28);
}

TEST_F(ForTest, AVariantStepStartsAtOneAndIsMadeNumeric) {
  BiSymbol* v = Variable("v", kTypeVariant);
  BiSymbol* s = Variable("s", kTypeVariant);
  For(v, Int(1), Read(n_), Read(s));
  // The second store makes s numeric; the third turns n into a Variant and then makes it numeric.
  EXPECT_EQ(Body(),
            "resumeat2 letV(constV) letV(numericV(varV)) letV(numericV(toV(varI))) letV(constV) "
            "fortest2V(constV,varV,varV) L3");
}

TEST_F(ForTest, NextCarriesTheLimitAndStepTemporaries) {
  BiSymbol* d = Variable("d", kTypeDouble);
  For(d, Int(1), Read(n_));
  Next();
  ParseNode* next = nullptr;
  for (ParseNode* node = stmt_internal::Statements().procedure->statements; node; node = node->next)
    if (node->kind == 50) next = node;
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->symbol, d);
  EXPECT_EQ(next->type, kTypeDouble);
  EXPECT_EQ(next->childCount, 0u);
  ASSERT_NE(next->attachedList, nullptr);
  ASSERT_NE(next->attachedList->next, nullptr);
  EXPECT_EQ(Shape(next->attachedList), "varD");
  EXPECT_EQ(Shape(next->attachedList->next), "varD");
}

TEST_F(ForTest, ACounterPassedByReferenceIsSteppedThroughItsAddress) {
  i_->flags |= kFlagByRef;
  For(i_, Int(1), Int(3));
  Next();
  ParseNode* next = nullptr;
  for (ParseNode* node = stmt_internal::Statements().procedure->statements; node; node = node->next)
    if (node->kind == 28) next = node;
  ASSERT_NE(next, nullptr);
  // A counter passed by reference leaves the symbol null and adds one child, whereas a plain
  // counter is named by the symbol and adds none.
  EXPECT_EQ(next->symbol, nullptr);
  EXPECT_EQ(next->childCount, 1u);
}

TEST_F(ForTest, NextListsCloseLoopsInnermostFirst) {
  For(i_, Int(1), Int(3));
  For(j_, Int(1), Int(3));
  // j comes first because its loop is the innermost. Each variable closes one loop, which gives
  // "next5 L4" and then "next3 L2".
  Next(Chain({Read(j_), Read(i_)}));
  EXPECT_EQ(stmt_internal::Statements().innermost->kind, stmt_internal::BlockKind::Sub);
  EXPECT_EQ(Body(),
            "resumeat2 letI(constI) letI(constI) resumeat0 L3 resumeat4 letI(constI) letI(constI) "
            "resumeat0 L5 next5 L4 next3 L2");
}

TEST_F(ForTest, MismatchedNextIsRefused) {
  For(i_, Int(1), Int(3));
  EXPECT_EQ(ErrorOf([&] { Next(Chain({Read(j_)})); }), -193);
  // The loop of i is still open, but the If block now stands inside it, so even a Next without
  // variables is refused.
  AppendStatement(BeginIfBlock(Read(n_)));
  EXPECT_EQ(ErrorOf([] { Next(); }), -201);
  ResetStatementBlocks();
  Begin("Q");
  EXPECT_EQ(ErrorOf([] { Next(); }), -201);
  For(i_, Int(1), Int(3));
  EXPECT_EQ(ErrorOf([&] { Next(Chain({Read(i_), Read(j_)})); }), -201);
}

TEST_F(ForTest, ExitForLeavesTheInnermostFor) {
  For(i_, Int(1), Int(3));
  AppendStatement(BeginDoBlock(Keyword(kTokenDo), nullptr));
  ParseNode* exit = BuildExitFor();
  // Label 2 is the exit of the For; the Do block opened inside it does not catch the jump.
  EXPECT_EQ(StatementText(exit), "goto2");
  ResetStatementBlocks();
  Begin("Q");
  EXPECT_EQ(ErrorOf([] { BuildExitFor(); }), -200);
}

TEST_F(ForTest, CountersMustBeNumericVariables) {
  BiSymbol* text = Variable("t", kTypeString);
  EXPECT_EQ(ErrorOf([&] { BuildForStatement(Read(text), Int(1), Int(2), nullptr); }), -199);
  EXPECT_EQ(ErrorOf([] { BuildForStatement(Int(1), Int(1), Int(2), nullptr); }), -294);
  EXPECT_EQ(ErrorOf([&] {
              BuildForStatement(Read(i_), NewStringConstant("1"), Int(2), nullptr);
            }),
            13);
}

TEST_F(ForTest, StringBoundsOfAVariantCounter) {
  // A string constant that reads as a number is converted at compile time, while "twelve" and a
  // string variable keep a conversion node.
  ParseNode* numeric = ForBoundToVariant(NewStringConstant("12"));
  EXPECT_EQ(numeric->kind, ConstantKind(kTypeVariant));
  EXPECT_EQ(numeric->value.variant.vt, VT_I2);
  EXPECT_EQ(numeric->value.variant.iVal, 12);
  EXPECT_EQ(Shape(ForBoundToVariant(NewStringConstant("twelve"))), "toV(const$)");
  BiSymbol* text = Variable("t", kTypeString);
  ParseNode* converted = ForBoundToVariant(Read(text));
  EXPECT_EQ(Shape(converted), "toV(var$)");
  EXPECT_EQ(converted->value.longValue, 10);
}

}  // namespace
