/*
 * Checks how labels and jumps share numbers and what the error-handling, End and Stop builders
 * produce. Names are resolved through symbols that outlive a procedure, while the label numbers
 * start again with each one. SetUp opens procedure P, and the tests append to it, build single
 * nodes, or close it with End, which reports labels that were never defined and generates the
 * code. Several tests change the parse context or the module's options, which affects the
 * statements built after that.
 */
#include "test_stmt_fixture.h"

#include "compiler/bicompiler.h"
#include "symbols/zwbi_options.h"

// Labels, jumps, the error-handling statements, End and Stop, and the end
// of a procedure where its code is generated.

namespace {

class LabelsTest : public StatementTest {
protected:
  void SetUp() override {
    StatementTest::SetUp();
    procedure_ = Begin("P");
  }

  // Only the payload field that matches the type is written, so a caller must use Integer, Long or
  // Single for the value to arrive.
  static TokenRecord* Number(int32_t type, int32_t value) {
    TokenRecord* token = Keyword(kTokenNumber);
    token->valueType = type;
    if (type == kTypeInteger) token->payload.integer = static_cast<int16_t>(value);
    if (type == kTypeLong) token->payload.longValue = value;
    if (type == kTypeSingle) token->payload.single = static_cast<float>(value);
    return token;
  }

  static void End() { EndProcedure(Keyword(kTokenSub), {1, 1, 0}); }

  static std::string LastMessage() { return messages().empty() ? "" : messages().back().text; }

  BiSymbol* procedure_ = nullptr;
};

TEST_F(LabelsTest, AJumpAndItsLabelShareOneNumber) {
  AppendStatement(NewLabelJump(Keyword(kTokenGoTo), Label("here")));
  AppendStatement(NewLabelJump(Keyword(kTokenGoSub), Label("HERE")));
  AppendStatement(DefineLabel(Label("Here")));
  AppendStatement(NewLabelJump(Keyword(kTokenGoTo), Label("here")));
  // The first jump gives the label number 2. The definition and the later jumps find it again
  // whatever the case of the letters.
  EXPECT_EQ(Body(), "goto2 gosub2 L2 goto2");
}

TEST_F(LabelsTest, AJumpToALabelNeverDefinedFailsAtTheEnd) {
  AppendStatement(NewLabelJump(Keyword(kTokenGoSub), Label("nowhere")));
  // The jump itself is accepted because the label could still follow; only the end of the
  // procedure can tell that it never did.
  EXPECT_EQ(ErrorOf(End), -192);
  EXPECT_NE(LastMessage().find("nowhere"), std::string::npos);
}

// The message of -176 names the label and the procedure that holds it.
TEST_F(LabelsTest, ALabelDefinedTwiceIsADuplicate) {
  AppendStatement(DefineLabel(Label("twice")));
  EXPECT_EQ(ErrorOf([] { DefineLabel(Label("twice")); }), -176);
  EXPECT_EQ(LastMessage(), "duplicate label 'twice' of procedure 'P'");
}

TEST_F(LabelsTest, ALabelOfAnotherProcedureIsADuplicate) {
  AppendStatement(DefineLabel(Label("mine")));
  // P must close without an error here, so that the failures below come from its label and not
  // from an open procedure.
  ASSERT_EQ(ErrorOf(End), 0);
  Begin("Q");
  EXPECT_EQ(ErrorOf([] { NewLabelJump(Keyword(kTokenGoTo), Label("Mine")); }), -176);
  // The message spells the label as the statement at hand does, "Mine", but names P, the procedure
  // that holds it.
  EXPECT_EQ(LastMessage(), "duplicate label 'Mine' of procedure 'P'");
  EXPECT_EQ(ErrorOf([] { DefineLabel(Label("mine")); }), -176);
  EXPECT_EQ(LastMessage(), "duplicate label 'mine' of procedure 'P'");
}

TEST_F(LabelsTest, ReservedNamesAreNoLabels) {
  EXPECT_EQ(ErrorOf([] { NewLabelJump(Keyword(kTokenGoTo), Label("Abs")); }), -175);
  EXPECT_EQ(ErrorOf([] { BuildOnError(Label("Abs")); }), -174);
  EXPECT_EQ(ErrorOf([] { BuildResume(Label("Abs")); }), -174);
}

TEST_F(LabelsTest, LabelsStandOnlyInsideProcedures) {
  EnterModuleLevel();
  EXPECT_EQ(ErrorOf([] { DefineLabel(Label("outside")); }), -167);
}

TEST_F(LabelsTest, ANumericLabelCarriesItsLineNumberWhenNumberedByItsDefinition) {
  struct Case {
    const char* name;
    int32_t lineNumber;
  };
  // Leading digits count, so "20x" gives 20. 65529 is kept, while 65530 and a number too large for
  // 32 bits give 0, as a plain name does.
  const Case cases[] = {{"100", 100}, {"20x", 20}, {"65529", 65529}, {"65530", 0},
                        {"99999999999", 0}, {"name", 0}};
  for (const Case& c : cases) {
    ParseNode* label = DefineLabel(Label(c.name));
    EXPECT_EQ(NodeSecondWord(label), c.lineNumber) << c.name;
  }
  AppendStatement(NewLabelJump(Keyword(kTokenGoTo), Label("300")));
  // The jump above has already numbered label 300, so its definition carries 0 instead of 300.
  EXPECT_EQ(NodeSecondWord(DefineLabel(Label("300"))), 0);
}

TEST_F(LabelsTest, ThenWithALineNumberJumpsToThatLabel) {
  AppendStatement(DefineLabel(Label("100")));
  AppendStatement(NewLineNumberJump(Number(kTypeInteger, 100)));
  AppendStatement(NewLineNumberJump(Number(kTypeLong, 100)));
  EXPECT_EQ(Body(), "L2 goto2 goto2");
  // A Single is refused even when its value is whole, and so is a negative Integer.
  EXPECT_EQ(ErrorOf([] { NewLineNumberJump(Number(kTypeSingle, 100)); }), -225);
  EXPECT_EQ(ErrorOf([] { NewLineNumberJump(Number(kTypeInteger, -5)); }), -225);
}

TEST_F(LabelsTest, OnErrorAndResumeTakeTheirTargetsAsAttachedNodes) {
  struct Case {
    ParseNode* node;
    const char* target;
  };
  // A null label means -2 for On Error but -1 for Resume, where -2 is reached through the name
  // "Next" in either case. The label h gets number 2 from On Error, and the later Resume finds the
  // same number.
  const Case cases[] = {
      {BuildOnError(nullptr), "constI=-2"},   {BuildOnError(Label("0")), "constI=-1"},
      {BuildOnError(Label("h")), "gosub2"},   {BuildResume(Label("Next")), "constI=-2"},
      {BuildResume(Label("next")), "constI=-2"}, {BuildResume(nullptr), "constI=-1"},
      {BuildResume(Label("0")), "constI=-1"}, {BuildResume(Label("h")), "gosub2"},
  };
  for (const Case& c : cases) {
    const ParseNode* target = c.node->attachedList;
    ASSERT_NE(target, nullptr);
    std::string text = target->kind == ConstantKind(kTypeInteger)
                           ? "constI=" + std::to_string(target->value.integer)
                           : StatementText(target);
    EXPECT_EQ(text, c.target) << &c - cases;
  }
  EXPECT_EQ(cases[0].node->kind, kOpOnError);
  EXPECT_EQ(cases[3].node->kind, kOpResume);
}

TEST_F(LabelsTest, OnGoToTakesAnIntegerSelectorAndItsTargets) {
  BiSymbol* s = Variable("s", kTypeSingle);
  // Without a keyword token the jumps are built as gosub nodes, also under On GoTo; the kind of
  // the parent node tells the two statements apart.
  ParseNode* targets = Chain({NewLabelJump(nullptr, Label("a")), NewLabelJump(nullptr, Label("b"))});
  ParseNode* onGoTo = BuildOnGoTo(Read(s), Keyword(kTokenGoTo), targets);
  EXPECT_EQ(onGoTo->kind, kOpOnGoTo);
  EXPECT_EQ(Shape(onGoTo->children[0]), "toI(varS)");
  EXPECT_EQ(ChainText(onGoTo->attachedList), "gosub2 gosub3");
  EXPECT_EQ(BuildOnGoTo(Int(1), Keyword(kTokenGoSub), nullptr)->kind, kOpOnGoSub);
  BiSymbol* text = Variable("t", kTypeString);
  EXPECT_EQ(ErrorOf([&] { BuildOnGoTo(Read(text), Keyword(kTokenGoTo), nullptr); }), -118);
}

TEST_F(LabelsTest, ErrorEndAndStopStatements) {
  BiSymbol* d = Variable("d", kTypeDouble);
  EXPECT_EQ(Shape(BuildErrorStatement(Read(d))), "k22-(toI(varD))");
  BiSymbol* text = Variable("t", kTypeString);
  EXPECT_EQ(ErrorOf([&] { BuildErrorStatement(Read(text)); }), -118);
  ParseNode* end = BuildEndStatement(Keyword(kTokenEnd), nullptr);
  EXPECT_EQ(end->kind, kOpEnd);
  EXPECT_EQ(end->children[0]->value.integer, 0);
  // The Long constant 3 is turned into an Integer constant at compile time, so no conversion node
  // appears.
  EXPECT_EQ(Shape(BuildEndStatement(Keyword(kTokenEnd), NewLongConstant(3, nullptr))),
            "k24-(constI)");
  EXPECT_EQ(NewStopNode(Keyword(kTokenStop))->kind, kOpStop);
  // The option changes the module for everything built afterwards, so the End with a value had to
  // be checked before it. A bare End stays allowed.
  ParseOptionDirective(module_, "Option Compatibility Strict");
  EXPECT_EQ(ErrorOf([] { BuildEndStatement(Keyword(kTokenEnd), Int(3)); }), -226);
  EXPECT_EQ(ErrorOf([] { BuildEndStatement(Keyword(kTokenEnd), nullptr); }), 0);
}

TEST_F(LabelsTest, StatementsOutsideProceduresNeedModuleCode) {
  ResetStatementBlocks();
  EnterModuleLevel();
  EXPECT_EQ(ErrorOf([] { NewStatementNodeAtToken(Keyword(0)); }), -167);
  ParseContext.moduleCode = true;
  EXPECT_EQ(ErrorOf([] { AppendStatement(NewStatementNodeAtToken(Keyword(0))); }), 0);
  // The flag sits in the shared ParseContext and would otherwise stay on for later statements.
  ParseContext.moduleCode = false;
  // Body skips the first node as the procedure head. Module code has no head, so its single
  // statement shows only in the full list.
  EXPECT_EQ(Body(), "");
  EXPECT_EQ(ChainText(stmt_internal::Statements().procedure->statements), "|0");
}

TEST_F(LabelsTest, TheEndGeneratesTheCodeAndLabelsStartAgain) {
  AppendStatement(NewLabelJump(Keyword(kTokenGoTo), Label("later")));
  AppendStatement(DefineLabel(Label("later")));
  ASSERT_EQ(ErrorOf(End), 0);
  const CodeBlock* code = procedure_->kindWords.procedure.code;
  ASSERT_NE(code, nullptr);
  EXPECT_GT(code->wordCount, 0);
  EXPECT_EQ(SymbolScopeState().currentScope, module_);
  EXPECT_EQ(SymbolScopeState().declarationLevel, kScopeModule);
  EXPECT_EQ(stmt_internal::Statements().procedure, nullptr);
  Begin("Q");
  // P has already used number 2 for "later", yet the first label of Q gets 2 again.
  EXPECT_EQ(NewLabelNode()->value.longValue, 2);
}

}  // namespace
