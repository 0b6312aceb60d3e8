/*
 * Turns Select Case into tests and jumps in the procedure's flat statement list. BeginSelectBlock
 * keeps the operand on the block, CopySelectExpression hands out copies of it for the Case items,
 * and BuildCaseTest joins the item tests and returns a jump to a pending label for when they fail.
 * The next Case or EndSelectBlock places that label. Between calls the state lives in the
 * innermost block: with no pending label and caseElseSeen unset, no Case has been met yet.
 */
#include "compiler/bistmt_internal.h"
#include "foundation/bimessagenumbers.h"

// Select Case blocks: the operand held in a temporary, one false-jump per
// Case to where the next Case starts, and the jump to the end before each
// further Case.

using namespace stmt_internal;

namespace {

// Looks at the innermost block alone, so a Case inside a For that is still open within the Select
// is reported as well.
StatementBlock* InnermostSelect(int32_t message) {
  StatementBlock* block = Statements().innermost;
  if (!block || block->kind != BlockKind::Select) ErrorAtStatement(message);
  return block;
}

ParseNode* StatementList() {
  StatementBlock* procedure = Statements().procedure;
  return procedure ? procedure->statements : nullptr;
}

// Before the first Case only the boundary node of the statement being
// compiled may follow Select Case.
void CheckNothingBeforeFirstCase(const StatementBlock* block) {
  ParseNode* list = StatementList();
  ParseNode* last = ChainLastNode(list);
  // selectTail is the last statement from before the block. It is null when the list was empty
  // then, and in that case the list's head is the first statement since.
  ParseNode* firstSince = block->selectTail ? block->selectTail->next : list;
  if (firstSince && !(firstSince == last && last->kind == kNodeStatement))
    ErrorAtNode(last, kStatementsBeforeCase);
}

// Puts the chain in front of the list's last node.
void InsertBeforeLastStatement(ParseNode* chain) {
  StatementBlock* procedure = Statements().procedure;
  ParseNode* list = procedure->statements;
  ParseNode* last = ChainLastNode(list);
  // The first node of a chain keeps the chain's last node in previousStatement, which saves a
  // walk.
  ParseNode* chainLast = chain->previousStatement;
  // With a single statement in the list the chain becomes the new head, so it must also take over
  // the head's link to the last node.
  if (last == list) {
    chainLast->next = last;
    last->previousStatement = chainLast;
    chain->previousStatement = last;
    procedure->statements = chain;
    return;
  }
  ParseNode* before = last->previousStatement;
  before->next = chain;
  chain->previousStatement = before;
  chainLast->next = last;
  last->previousStatement = chainLast;
}

}  // namespace

void BeginSelectBlock(ParseNode* operand) {
  // A constant can be copied into the Cases as it is. Other operands are evaluated once into a
  // temporary, so a function call in Select Case does not run again for each Case.
  if (!IsConstantKind(operand->kind)) {
    BiSymbol* temporary = DeclareTemporary(operand->type, operand->position);
    const BiSourcePosition position = operand->position;
    AppendTemporaryAssignment(temporary, operand);
    operand = NewVariableNode(temporary, &position);
  }
  // Taken after the temporary's assignment was appended; otherwise that assignment would count as
  // a statement before the first Case.
  ParseNode* tail = ChainLastNode(StatementList());
  StatementBlock* block = PushBlock(BlockKind::Select);
  block->endLabel = NewLabelNode();
  block->test = operand;
  block->selectTail = tail;
}

ParseNode* CopySelectExpression() {
  return CopyTree(InnermostSelect(kCaseWithoutSelect)->test, true);
}

ParseNode* BuildCaseTest(ParseNode* items, bool isCaseElse) {
  StatementBlock* block = InnermostSelect(kCaseWithoutSelect);
  if (!block->pendingLabel && !block->caseElseSeen) CheckNothingBeforeFirstCase(block);
  if (block->caseElseSeen) ErrorAtStatement(kCaseElseNotLast);
  if (block->pendingLabel) {
    // The last statement is the boundary node of this Case, and the closing jump and label go in
    // front of it. For a second Case the list reads: first body, jump to end, label of the second
    // test, boundary, second test.
    InsertBeforeLastStatement(
        Chain({NewJump(kOpJump, LabelNumberOf(block->endLabel), nullptr), block->pendingLabel}));
    block->pendingLabel = nullptr;
  }
  if (isCaseElse) {
    // Case Else has no test and so leaves no pending label; the flag then rejects a further Case.
    block->caseElseSeen = true;
    return nullptr;
  }
  ParseNode* test = nullptr;
  for (ParseNode* item = items; item;) {
    ParseNode* next = item->next;
    // Items are linked as a list, and each must be cut loose before it becomes an operand. Case 1,
    // 2, 3 gives (t1 Or t2) Or t3.
    item->next = nullptr;
    item->previousStatement = nullptr;
    test = test ? BuildBinaryOperator(test, kOpFamilyOr, item) : item;
    item = next;
  }
  if (!test) Fault(__LINE__);
  block->pendingLabel = NewLabelNode();
  return NewConditionalJump(kOpFamilyJumpIfFalse, TestAsJumpOperand(test),
                            LabelNumberOf(block->pendingLabel), nullptr);
}

ParseNode* EndSelectBlock() {
  StatementBlock* block = InnermostSelect(kEndSelectWithoutSelect);
  if (!block->pendingLabel && !block->caseElseSeen) CheckNothingBeforeFirstCase(block);
  // pendingLabel is where a failed last test lands, directly before the end label; it is null
  // after Case Else.
  ParseNode* chain = Chain({block->pendingLabel, block->endLabel});
  // The Cases were given copies, so the block's own operand is released here.
  FreeNode(block->test, true);
  PopBlock();
  return chain;
}
