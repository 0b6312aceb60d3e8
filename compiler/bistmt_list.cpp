/*
 * Collects the nodes of a procedure into a chain of statements and tracks the blocks open around
 * them. The shared state is one static StatementState: innermost heads the stack of blocks, and
 * procedure points at the block that holds the list. AppendStatement adds to that list and
 * TakeStatementList hands it over, which must happen before PopBlock frees the block. A null
 * previousStatement marks a node that has not been made into a chain yet.
 */
#include "compiler/bicompiler.h"
#include "compiler/bimemory.h"
#include "compiler/bistmt_internal.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "symbols/bisym_scope.h"

// The statement list of the procedure being compiled, its statement
// boundaries, and the stack of open blocks.

using namespace stmt_internal;

namespace {

// Gives a lone node or a chain linked through next only the links of a
// statement chain.
ParseNode* AsChain(ParseNode* first) {
  ParseNode* previous = first;
  for (ParseNode* node = first->next; node; node = node->next) {
    node->previousStatement = previous;
    previous = node;
  }
  // The head points back to the last node, so Chain finds the end without a walk. A lone node
  // points to itself.
  first->previousStatement = previous;
  return first;
}

ParseNode* NewBoundary(const BiSourcePosition& position, ParseNode* node, TokenRecord* token) {
  StatementBlock* block = RequireProcedureBlock(node, token);
  ParseNode* boundary = NewNode(kNodeStatement, &position, 0);
  const ParseNode* previous = block->lastBoundary;
  boundary->value.longValue =
      previous && previous->position.line == position.line ? previous->value.longValue + 1 : 0;
  block->lastBoundary = boundary;
  return boundary;
}

}  // namespace

namespace stmt_internal {

StatementState& Statements() {
  static StatementState state{};
  return state;
}

StatementBlock* PushBlock(BlockKind kind) {
  auto* block = static_cast<StatementBlock*>(CompilerAllocZeroed(sizeof(StatementBlock)));
  StatementState& state = Statements();
  block->kind = kind;
  block->enclosing = state.innermost;
  state.innermost = block;
  return block;
}

void PopBlock() {
  StatementState& state = Statements();
  StatementBlock* block = state.innermost;
  if (!block) Fault(__LINE__);
  state.innermost = block->enclosing;
  // Otherwise state.procedure would point at freed memory, and RequireProcedureBlock would return
  // it.
  if (state.procedure == block) state.procedure = nullptr;
  ZuFree(block);
}

StatementBlock* FindBlock(BlockKind kind) {
  for (StatementBlock* block = Statements().innermost; block; block = block->enclosing)
    if (block->kind == kind) return block;
  return nullptr;
}

StatementBlock* RequireProcedureBlock(ParseNode* node, TokenRecord* token) {
  StatementState& state = Statements();
  if (state.procedure) return state.procedure;
  // Module code opens its block on first use. Elsewhere the error goes to the node if there is
  // one, else to the token.
  if (!ParseContext.moduleCode) {
    if (node) ErrorAtNode(node, kCodeOutsideProcedure);
    ErrorAtToken(token, kCodeOutsideProcedure);
  }
  StatementBlock* block = PushBlock(BlockKind::Module);
  state.procedure = block;
  return block;
}

ParseNode* Chain(std::initializer_list<ParseNode*> parts) {
  ParseNode* first = nullptr;
  for (ParseNode* part : parts) {
    if (!part) continue;
    if (!part->previousStatement) AsChain(part);
    if (!first) {
      first = part;
      continue;
    }
    // With chains A-B and C-D, B and C are linked both ways and A then points back to D, the new
    // end.
    ParseNode* last = first->previousStatement;
    ParseNode* partLast = part->previousStatement;
    last->next = part;
    part->previousStatement = last;
    first->previousStatement = partLast;
  }
  return first;
}

ParseNode* TakeStatementList() {
  StatementBlock* block = Statements().procedure;
  if (!block) return nullptr;
  ParseNode* list = block->statements;
  block->statements = nullptr;
  // Restarts the count at 0, even if the next boundary is on the same line.
  block->lastBoundary = nullptr;
  return list;
}

}  // namespace stmt_internal

void AppendStatement(ParseNode* chain) {
  if (!chain) return;
  StatementBlock* block = RequireProcedureBlock(chain, nullptr);
  if (!chain->previousStatement) AsChain(chain);
  // Chain skips null parts, so the first append to an empty list needs no case of its own.
  block->statements = Chain({block->statements, chain});
}

ParseNode* NewStatementNode(ParseNode* node) { return NewBoundary(node->position, node, nullptr); }

ParseNode* NewStatementNodeAtToken(TokenRecord* token) {
  return NewBoundary(token->position, nullptr, token);
}

void AppendExpressionStatement(ParseNode* expression) {
  if (!expression) return;
  ParseNode* statement = NewNode(kOpDiscard, nullptr, 1, {expression});
  statement->type = kTypeNone;
  AppendStatement(statement);
}

void ResetStatementBlocks() {
  StatementState& state = Statements();
  while (state.innermost) PopBlock();
  // This also drops the numbered labels and the label counter. The blocks are popped before it,
  // since nothing could reach them to free them afterwards.
  state = {};
}

ParseNode* NewLabelNode() {
  ParseNode* label = NewNode(kNodeLabel, nullptr, 0);
  // Source labels draw on the same counter, so the two kinds can't share a number within a
  // procedure.
  label->value.longValue = NewLabelNumber();
  return label;
}
