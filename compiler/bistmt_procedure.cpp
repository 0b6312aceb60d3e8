/*
 * Compiles the frame of one procedure body. BeginProcedure opens the procedure's block with its
 * entry node and an end label that is not yet placed, and Exit statements jump to that label while
 * the body's statements collect on the block. EndProcedure checks that blocks are closed and
 * labels defined, places the label before a return, takes the list off the block and generates
 * code from it. The block stack, the current procedure and the label numbering are shared through
 * Statements(), so EndProcedure relies on the block and head that BeginProcedure stored.
 */
#include "compiler/bicompile_check.h"
#include "compiler/biparse.h"
#include "compiler/bisource.h"
#include "compiler/bistmt_internal.h"
#include "foundation/bimessagenumbers.h"
#include "symbols/bilist.h"
#include "symbols/biproccleanup.h"
#include "symbols/biprocscope.h"
#include "symbols/bistorage.h"
#include "symbols/bisym_scope.h"
#include "symbols/zwbi_hooks.h"

// Procedure bodies: the head, Exit Sub/Function/Property and the end of a
// procedure, where its code is generated.

using namespace stmt_internal;

namespace {

// The three accessor heads share one block kind, because End Property and Exit Property do not
// tell Get, Let and Set apart.
BlockKind BlockOfHead(int32_t headKind) {
  switch (headKind) {
    case kTokenSub: return BlockKind::Sub;
    case kTokenFunction: return BlockKind::Function;
    case kTokenGet:
    case kTokenLet:
    case kTokenSet: return BlockKind::Property;
    default: return BlockKind::None;
  }
}

// The procedure block an Exit or End keyword names, and the message when
// there is none.
BlockKind BlockOfKeyword(const TokenRecord* keyword, int32_t* message) {
  switch (keyword->code) {
    case kTokenSub: *message = kNotInSub; return BlockKind::Sub;
    case kTokenFunction: *message = kNotInFunction; return BlockKind::Function;
    case kTokenProperty: *message = kNotInProperty; return BlockKind::Property;
    default: Fault(__LINE__);
  }
}

int32_t UnclosedBlockMessage(BlockKind kind) {
  switch (kind) {
    case BlockKind::For: return kForWithoutNext;
    case BlockKind::While: return kWhileWithoutWend;
    case BlockKind::Do: return kDoWithoutLoop;
    case BlockKind::If: return kIfWithoutEndIf;
    case BlockKind::Select: return kSelectWithoutEndSelect;
    default: Fault(__LINE__);
  }
}

// Passes only when the innermost block is the procedure block that the End keyword names. With a
// For still open at End Sub the message is about the missing Next; with no block, or with End Sub
// inside a Function, it is the keyword's own message.
void CheckBlocksClosed(TokenRecord* endToken) {
  StatementBlock* innermost = Statements().innermost;
  int32_t message = 0;
  const BlockKind wanted = BlockOfKeyword(endToken, &message);
  if (innermost && !IsProcedureBlock(innermost))
    ErrorAtToken(endToken, UnclosedBlockMessage(innermost->kind));
  if (!innermost || innermost->kind != wanted) ErrorAtToken(endToken, message);
}

// Back to the scope the procedure was declared in, at module level.
void LeaveProcedure(BiSymbol* procedure) {
  ScopeState& state = SymbolScopeState();
  BiSymbol* parent = procedure->parent;
  // An accessor's parent is its property, so one more step up reaches the scope that holds the
  // property.
  if (parent && parent->kind == kSymbolProperty) parent = parent->parent;
  BiSymbol* context = state.declarationContext;
  // When the context being declared has the parent as its type, the context itself becomes the
  // scope, not the type.
  if (context && parent && context->typeSymbol == parent) parent = context;
  state.currentScope = parent;
  state.declarationLevel = kScopeModule;
}

// The public variables the procedure names that a later module declares
// (known so far from its pre-declaration alone) take their storage before
// the code that reaches them by its number is made.
void DeclareForwardPublicVariables(const BiSymbol* procedure) {
  for (const SymbolLink* link = procedure->uses; link; link = link->next) {
    if (link->symbol && IsForwardPublicVariable(link->symbol))
      DeclareForwardPublicStorage(link->symbol);
  }
}

}  // namespace

namespace stmt_internal {

// Label numbers and the tables of numbered labels belong to one procedure, so they start again
// from nothing for the next.
void FinishProcedureCompile() {
  StatementState& state = Statements();
  state.labelCounter = 0;
  state.numberedLabels.clear();
  state.numbered.clear();
}

}  // namespace stmt_internal

ParseNode* BeginProcedure(BiSymbol* procedure, const BiSourcePosition& position) {
  StatementState& state = Statements();
  while (state.innermost) PopBlock();
  state.procedure = nullptr;
  ParseNode* head = NewNode(kOpProcedureEntry, &position, 0);
  head->symbol = procedure;
  head->type = procedure->typeCode;
  const BlockKind kind = BlockOfHead(procedure->value);
  if (kind == BlockKind::None) Fault(__LINE__);
  StatementBlock* block = PushBlock(kind);
  block->head = head;
  // Made before the body is compiled so that Exit statements can take its number for a forward
  // jump; EndProcedure puts the node itself into the list.
  block->endLabel = NewLabelNode();
  state.procedure = block;
  // A constructor gives its caller the prologue in place of the bare head, while block->head still
  // refers to the entry node that EndProcedure reads.
  if (IsClassConstructor(procedure)) return BuildConstructorPrologue(procedure, head, position);
  return head;
}

ParseNode* BuildExitProcedure(TokenRecord* keyword) {
  int32_t message = 0;
  // Searches the open blocks rather than testing the innermost, so Exit Sub works from within a
  // For or an If.
  StatementBlock* block = FindBlock(BlockOfKeyword(keyword, &message));
  if (!block) ErrorAtToken(keyword, message);
  return NewJump(kOpExitJump, LabelNumberOf(block->endLabel), &keyword->position);
}

void EndProcedure(TokenRecord* endToken, const BiSourcePosition& endPosition) {
  CheckBlocksClosed(endToken);
  if (LabelRecord* label = FirstUndefinedLabel()) ErrorAtToken(endToken, kLabelNotDefined, label->name);
  StatementBlock* block = Statements().procedure;
  // Read now, because the block is popped before the symbol is last needed.
  BiSymbol* procedure = block->head->symbol;
  ParseNode* end = NewNode(kOpReturn, &endToken->position, 0);
  end->type = kTypeNone;
  // The end label stands before the return, so Exit jumps and code that runs off the end of the
  // body both arrive at the same return.
  AppendStatement(Chain({block->endLabel, end}));
  // The statements hang on the procedure block, so they have to be taken before PopBlock.
  ParseNode* list = TakeStatementList();
  PopBlock();
  Statements().procedure = nullptr;
  CallDeclarationEndHook(procedure, SourceStringOffset(), endPosition.line, endPosition.column);
  CloseProcedureScope(procedure);
  ProcedureWords& words = procedure->kindWords.procedure;
  ReverseList(words.locals, &words.locals);
  FreeImplicitDeclarations(false);
  DeclareForwardPublicVariables(procedure);
  // The list is used up by this call, so nothing after it may touch the statement nodes.
  words.code = GenerateStatementList(list);
  BuildLocalCleanupTable(procedure);
  CheckCompiledCode(procedure);
  // The scope goes back to module level after code generation, the cleanup table and the check,
  // which all run with the procedure's scope state still set.
  LeaveProcedure(procedure);
  FinishProcedureCompile();
}
