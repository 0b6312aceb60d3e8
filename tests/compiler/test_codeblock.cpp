/*
 * Builds small parse trees by hand, runs the code generator on them and compares the code words,
 * line records and stack depth that come out. Nodes are chained into a procedure body, and
 * Generate, Words or Listing turns the chain into a block, a word list or readable text. Expected
 * positions follow from instruction lengths: a procedure entry takes three words, a jump two, a
 * return one and a store of a constant four. Two tests call the generator's lower steps themselves
 * and count live heap blocks, to show that nothing is carried over from one procedure to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emitter_fixture.h"

namespace {

class CodeBlockTest : public EmitterTest {
protected:
  ParseNode* Entry(BiSymbol* procedure) { return Node(kOpProcedureEntry, 0, {}, procedure); }
  ParseNode* Return() { return Node(kOpReturn, 0); }

  // x = value, the smallest statement that writes code.
  ParseNode* Store(int16_t value) { return Assign(x_, Integer(value)); }

  // The base fixture has to be set up first, as the symbols are made through it.
  void SetUp() override {
    EmitterTest::SetUp();
    procedure_ = Symbol("P", kSymbolProcedure);
    x_ = FrameVariable("x", kTypeInteger, 8);
  }

  BiSymbol* procedure_ = nullptr;
  BiSymbol* x_ = nullptr;
};

// The entry marker takes words 0 to 2: the opcode, a link that is 0 because no other entry
// follows, and the procedure's object number. The line record points to word 0, although the
// statement node comes after the entry. A depth of 4 is the least a block gets.
TEST_F(CodeBlockTest, AnEmptyProcedureHasItsHeaderItsReturnAndTheSmallestStackDepth) {
  CodeBlock* block = Generate(Chain({Entry(procedure_), Statement(1), Return()}));
  EXPECT_EQ(DisassembleBlock(block, &Queries()),
            "depth 4\n"
            "line 1.0 @0\n"
            "0: ProcedureEntry 0 " + std::to_string(procedure_->objectNumber) + "\n"
            "3: Return\n");
  EXPECT_EQ(block->callPlanCache, nullptr);
  EXPECT_EQ(block->localCleanupTable, nullptr);
}

TEST_F(CodeBlockTest, LineRecordsAreReadBackAndStatementsWithoutCodeShareTheLaterRecord) {
  ParseNode* label = Labelled(kNodeLabel, 1);
  CodeBlock* block = Generate(Chain({Entry(procedure_), Statement(1), Store(1), Statement(2, 0), label,
                                     Statement(2, 1), Store(2), Statement(3), Return()}));
  ASSERT_EQ(block->lineCount, 3);
  std::vector<LineRecord> lines(block->lines, block->lines + block->lineCount);
  EXPECT_EQ(lines[0].line, 1);
  EXPECT_EQ(lines[0].codeIndex, 0);
  EXPECT_EQ(lines[1].line, 2);
  EXPECT_EQ(lines[1].statementIndex, 1);
  EXPECT_EQ(lines[1].codeIndex, 7);
  EXPECT_EQ(lines[2].line, 3);
  EXPECT_EQ(lines[2].codeIndex, 11);
  for (const LineRecord& line : lines) EXPECT_EQ(line.savedOpcode, 0);
  EXPECT_EQ(block->wordCount, 12);
}

TEST_F(CodeBlockTest, LineRecordsGrowPastTheirFirstAllocation) {
  std::vector<ParseNode*> list{Entry(procedure_)};
  for (uint16_t line = 1; line <= 300; ++line) {
    list.push_back(Statement(line));
    list.push_back(Store(static_cast<int16_t>(line)));
  }
  CodeBlock* block = Generate(Chain(list));
  ASSERT_EQ(block->lineCount, 300);
  // Starts at 1 because the first record points to the entry marker at 0. From then on, each store
  // adds four words to the entry's three, so record 1 is at 7 and record 299 at 1199.
  for (int32_t i = 1; i < block->lineCount; ++i) {
    EXPECT_EQ(block->lines[i].line, i + 1);
    EXPECT_EQ(block->lines[i].codeIndex, 3 + 4 * i);
  }
}

// The markers form a chain through their second word. The first procedure takes three words and a
// Return, so the second marker is at 4, and its own link is 0 because it is the last.
TEST_F(CodeBlockTest, EachProcedureEntryMarkerLinksToTheNext) {
  BiSymbol* second = Symbol("Q", kSymbolProcedure);
  std::vector<int32_t> words =
      Words(Chain({Entry(procedure_), Statement(1), Return(), Entry(second), Statement(2), Return()}));
  ASSERT_EQ(words.size(), 8u);
  EXPECT_EQ(words[1], 4);  // the index of the second marker
  EXPECT_EQ(words[4], kOpProcedureEntry);
  EXPECT_EQ(words[5], 0);
  EXPECT_EQ(words[6], second->objectNumber);
}

TEST_F(CodeBlockTest, ForwardJumpsArePatchedAndBackwardJumpsWrittenDirectly) {
  ParseNode* numbered = Labelled(kNodeLabel, 2);
  // A label with a number writes a LineLabel instruction of two words. Labels 1 and 3 have none
  // and write nothing.
  SetNodeSecondWord(numbered, 100);
  // The jumps to labels 2 and 3 are written before their targets are known and filled in later,
  // with 5 and 11. Label 1 is already known to be at 3 when its jump is written.
  std::string listing = Listing(Chain({Entry(procedure_), Labelled(kNodeLabel, 1), Statement(1),
                                       Labelled(kOpJump, 2), numbered, Labelled(kOpJump, 1),
                                       Labelled(kOpJump, 3), Labelled(kNodeLabel, 3), Return()}));
  EXPECT_EQ(listing,
            "0: ProcedureEntry 0 " + std::to_string(procedure_->objectNumber) + "\n"
            "3: Jump @5\n"
            "5: LineLabel 100\n"
            "7: Jump @3\n"
            "9: Jump @11\n"
            "11: Return\n");
}

// A label referenced and never defined leaves its fix-up behind; it is
// freed with the procedure and never patched into the next one's code.
TEST_F(CodeBlockTest, FixUpsLeftByOneProcedureNeverReachTheNext) {
  // The jump's operand is word 4, right after the three-word entry and the opcode. The next
  // procedure defines the same label number at word 7, so a fix-up left behind would overwrite its
  // word 4 with 7.
  ParseNode* first = Chain({Entry(procedure_), Labelled(kOpJump, 5), Return()});
  ParseNode* next = Chain({Entry(procedure_), Store(9), Labelled(kNodeLabel, 5), Return()});
  int64_t before = ZuLiveBlockCount();
  // Calls GenerateProcedure itself, so that the test frees the block's three allocations and the
  // count shows whether the generator kept anything.
  CodeBlock* block = GenerateProcedure(first);
  ZuFree(block->code);
  ZuFree(block->lines);
  ZuFree(block);
  EXPECT_EQ(ZuLiveBlockCount(), before);
  std::vector<int32_t> words = Words(next);
  EXPECT_EQ(words[4], 9);  // the Integer constant where the old jump operand was
}

TEST_F(CodeBlockTest, ResettingTheGeneratorFreesEveryHalfBuiltPart) {
  // The nodes are made before the count is taken, so that the difference comes from the generator
  // alone.
  ParseNode* jump = Labelled(kOpJump, 40);
  ParseNode* label = Labelled(kNodeLabel, 70);
  ParseNode* statement = Statement(4);
  int64_t before = ZuLiveBlockCount();
  int32_t depth = 0;
  EmitNode(statement, &depth);
  EmitNode(jump, &depth);
  EmitNode(label, &depth);
  // Makes sure that the half-built procedure really holds memory. Otherwise the equal count after
  // the reset would prove nothing.
  EXPECT_GT(ZuLiveBlockCount(), before);
  ResetGenerator();
  EXPECT_EQ(ZuLiveBlockCount(), before);
  CodeBlock* block = Generate(Chain({Entry(procedure_), Statement(5), Return()}));
  EXPECT_EQ(block->wordCount, 4);
  ASSERT_EQ(block->lineCount, 1);
  EXPECT_EQ(block->lines[0].line, 5);
}

// The estimate adds up the values a statement pushes and keeps the deepest
// statement's (the stack is empty between statements), plus the return
// points of GoSubs, which outlive their statement.
TEST_F(CodeBlockTest, StackDepthIsAnUpperBoundOverAllStatements) {
  BiSymbol* y = FrameVariable("y", kTypeInteger, 16);
  BiSymbol* sub = Symbol("S", kSymbolProcedure, kTypeNone);
  // The expected depth is the smallest depth, 4, plus the values pushed. One constant gives 5 and
  // two reads give 6. Each GoSub adds 2 that are not dropped at the end of its statement, so two
  // of them in separate statements give 8.
  struct Case {
    const char* name;
    std::vector<ParseNode*> statements;
    int32_t depth;
  };
  ParseNode* add = Node(kOpFamilyAdd, kTypeInteger, {Read(x_), Read(y)});
  // Three missing arguments take three places, which gives 4 + 3 = 7. The call without arguments
  // that runs before it adds none.
  ParseNode* call = Node(kOpCallProcedure, kTypeNone,
                         {Node(kNodeMissingArgument, kTypeInt32), Node(kNodeMissingArgument, kTypeInt32),
                          Node(kNodeMissingArgument, kTypeInt32)},
                         sub);
  std::vector<Case> cases = {
      {"nothing", {Return()}, 4},
      {"a store of a constant", {Store(3)}, 5},
      {"x = x + y", {Assign(x_, add)}, 6},
      {"nodes of one statement add up", {Store(1), Store(2)}, 6},
      {"statements do not add up", {Statement(1), Store(1), Statement(2), Store(2)}, 5},
      {"the deepest statement counts", {Statement(1), Store(1), Statement(2), Assign(x_, add)}, 6},
      {"GoSub keeps its return point", {Labelled(kNodeLabel, 1), Labelled(kOpGoSub, 1)}, 6},
      {"each GoSub does", {Labelled(kNodeLabel, 1), Statement(1), Labelled(kOpGoSub, 1),
                           Statement(2), Labelled(kOpGoSub, 1)}, 8},
      {"missing arguments are pushed too", {Node(kOpCallProcedure, kTypeNone, {}, sub), call}, 7},
      {"a comparison of two reads", {Node(kOpFamilyEqual, kTypeInteger, {Read(x_), Read(y)})}, 6},
  };
  for (const Case& c : cases) EXPECT_EQ(Generate(Chain(c.statements))->stackDepth, c.depth) << c.name;
}

// The first call's temporary is freed by the StatementEnd after the call. In the second statement,
// the StatementEnd has to stand between the call and the jump: after the jump, it would be skipped
// whenever the jump is taken.
TEST_F(CodeBlockTest, TemporariesAreFreedAtTheEndOfTheirStatementAndBeforeAJumpOutOfIt) {
  BiSymbol* sub = Symbol("S", kSymbolProcedure, kTypeNone);
  BiSymbol* function = Symbol("F", kSymbolProcedure, kTypeInteger);
  ParseNode* call = Node(kOpCallProcedure, kTypeNone,
                         {Node(kOpMakeTemporary, kTypeAddress, {Integer(4)})}, sub);
  ParseNode* test = Node(kOpCallProcedure, kTypeInteger,
                         {Node(kOpMakeTemporary, kTypeAddress, {Integer(5)})}, function);
  ParseNode* jump = Node(kOpFamilyJumpIfFalse, kTypeInteger, {test});
  // The node is built without Labelled, so its target label is set here by hand. Label 1 comes
  // last, so the jump goes to 18, just past its own two words.
  jump->value.longValue = 1;
  std::string listing = Listing(Chain({call, jump, Labelled(kNodeLabel, 1)}));
  EXPECT_EQ(listing,
            "0: ConstantInteger 4\n"
            "2: MakeTemporary 4\n"
            "4: CallProcedure 1 " + std::to_string(sub->objectNumber) + "\n"
            "7: StatementEnd\n"
            "8: ConstantInteger 5\n"
            "10: MakeTemporary 4\n"
            "12: CallProcedure 1 " + std::to_string(function->objectNumber) + "\n"
            "15: StatementEnd\n"
            "16: JumpIfFalseInteger @18\n");
}

}  // namespace
