/*
 * Turns block statements into chains of labels and jumps. An opening builder pushes a
 * StatementBlock that holds the block's labels, the builders in between read and update the
 * innermost block, and the closing one places the labels still due and pops it. A null entry in a
 * Chain list stands for nothing to add, as when an If has already had its Else or a Do has no
 * test.
 */
#include "compiler/bistmt_internal.h"
#include "foundation/bimessagenumbers.h"

// If, Do and While blocks and their conditional jumps.

using namespace stmt_internal;

namespace {

// Callers use the result unchecked, so both error calls are counted on not to return.
StatementBlock* InnermostIf(int32_t message, ParseNode* at) {
  StatementBlock* block = Statements().innermost;
  if (!block || block->kind != BlockKind::If) {
    if (at) ErrorAtNode(at, message);
    ErrorAtStatement(message);
  }
  return block;
}

// Jump 857 to the If's end, then its pending label.
ParseNode* LeaveBranch(StatementBlock* block) {
  ParseNode* chain = Chain({NewJump(kOpJump, LabelNumberOf(block->endLabel), nullptr),
                            block->pendingLabel});
  // Null marks the state after Else: BuildElseIf sets a new label straight away, BuildElse leaves
  // it null, and both refuse a further branch when they find it so.
  block->pendingLabel = nullptr;
  return chain;
}

}  // namespace

namespace stmt_internal {

ParseNode* TestAsJumpOperand(ParseNode* test) {
  const int32_t type = test->type;
  if (type == kTypeVariant || type == kTypeInteger || type == kTypeLong) return test;
  return CoerceNode(kTypeLong, test, false);
}

ParseNode* CheckedTest(ParseNode* test) {
  if (test->type != kTypeVariant && !IsNumericType(test->type)) ErrorAtNode(test, kInvalidTest);
  return TestAsJumpOperand(test);
}

ParseNode* NewConditionalJump(int32_t family, ParseNode* test, int32_t label,
                              const BiSourcePosition* position) {
  ParseNode* jump = NewNode(family, position, 1, {test});
  jump->type = test->type;
  jump->value.longValue = label;
  return jump;
}

}  // namespace stmt_internal

// Labels for If a, ElseIf b, Else, End If, numbered as made: a false jumps to L1; the first branch
// ends with a jump to L2, then L1 stands; b false jumps to L3; the second branch ends with a jump
// to L2, then L3 stands; End If places L2.
ParseNode* BeginIfBlock(ParseNode* test) {
  test = CheckedTest(test);
  StatementBlock* block = PushBlock(BlockKind::If);
  block->pendingLabel = NewLabelNode();
  block->endLabel = NewLabelNode();
  return NewConditionalJump(kOpFamilyJumpIfFalse, test, LabelNumberOf(block->pendingLabel),
                            nullptr);
}

ParseNode* BuildElseIf(ParseNode* test) {
  test = CheckedTest(test);
  StatementBlock* block = InnermostIf(kElseIfWithoutIf, test);
  // After the Else no test is pending: a further ElseIf could never run.
  if (!block->pendingLabel) ErrorAtNode(test, kTooManyElses);
  ParseNode* chain = LeaveBranch(block);
  block->pendingLabel = NewLabelNode();
  return Chain({chain, NewConditionalJump(kOpFamilyJumpIfFalse, test,
                                          LabelNumberOf(block->pendingLabel), nullptr)});
}

ParseNode* BuildElse() {
  StatementBlock* block = InnermostIf(kElseWithoutIf, nullptr);
  if (!block->pendingLabel) ErrorAtStatement(kTooManyElses);
  return LeaveBranch(block);
}

ParseNode* EndIfBlock() {
  StatementBlock* block = InnermostIf(kEndIfWithoutIf, nullptr);
  ParseNode* chain = Chain({block->pendingLabel, block->endLabel});
  PopBlock();
  return chain;
}

ParseNode* BeginDoBlock(TokenRecord* keyword, ParseNode* test) {
  if (test) {
    // CheckedTest may return a new conversion node without the flag, so Until is read first and
    // put back on whichever node comes out.
    const bool until = test->flags & kNodeUntilTest;
    test = CheckedTest(test);
    if (until) test->flags |= kNodeUntilTest;
  }
  StatementBlock* block = PushBlock(BlockKind::Do);
  block->head = NewLabelNode();
  block->endLabel = NewLabelNode();
  block->test = test;
  ParseNode* boundary = NewStatementNodeAtToken(keyword);
  ParseNode* jump = nullptr;
  if (test) {
    // This jump leaves the loop, so Until jumps on true and While on false; the jump in EndDoBlock
    // goes back to the top and pairs them the other way round.
    const int32_t family =
        (test->flags & kNodeUntilTest) ? kOpFamilyJumpIfTrue : kOpFamilyJumpIfFalse;
    jump = NewConditionalJump(family, test, LabelNumberOf(block->endLabel), &keyword->position);
  }
  return Chain({block->head, boundary, jump});
}

ParseNode* EndDoBlock(TokenRecord* keyword, ParseNode* test, bool isWend) {
  StatementBlock* block = Statements().innermost;
  const BlockKind wanted = isWend ? BlockKind::While : BlockKind::Do;
  if (!block || block->kind != wanted)
    ErrorAtToken(keyword, isWend ? kWendWithoutWhile : kLoopWithoutDo);
  if (test && block->test) ErrorAtNode(test, kLoopTestTwice);
  ParseNode* back;
  const int32_t top = LabelNumberOf(block->head);
  if (test) {
    const bool until = test->flags & kNodeUntilTest;
    test = CheckedTest(test);
    back = NewConditionalJump(until ? kOpFamilyJumpIfFalse : kOpFamilyJumpIfTrue, test, top,
                              &keyword->position);
  } else {
    back = NewJump(kOpJump, top, &keyword->position);
  }
  ParseNode* chain = Chain({back, block->endLabel});
  PopBlock();
  return chain;
}

ParseNode* BeginWhileBlock(TokenRecord* keyword, ParseNode* test) {
  if (!test) return nullptr;
  ParseNode* chain = BeginDoBlock(keyword, test);
  // The Do form is reused and only the kind changes, so that Wend closes this block and Loop
  // refuses it.
  Statements().innermost->kind = BlockKind::While;
  return chain;
}

ParseNode* EndWhileBlock(TokenRecord* keyword) { return EndDoBlock(keyword, nullptr, true); }

ParseNode* BuildExitDo() {
  StatementBlock* block = FindBlock(BlockKind::Do);
  if (!block) ErrorAtStatement(kExitDoOutsideDo);
  return NewJump(kOpJump, LabelNumberOf(block->endLabel), nullptr);
}
