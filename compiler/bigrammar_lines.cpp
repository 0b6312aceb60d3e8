#include "compiler/bigrammar_actions.h"
#include "compiler/biscan_internal.h"
#include "compiler/bisource.h"
#include "foundation/bimessagenumbers.h"
#include "symbols/bisym_scope.h"

// Lines, statement boundaries, the ends of a parse, and the parse context.

namespace grammar_internal {

namespace {

bool IsCallNode(const ParseNode* node) { return node->kind >= 6 && node->kind <= 8; }

bool IsProcedureSymbol(const BiSymbol* symbol) {
  return symbol && (symbol->kind == kSymbolProcedure || symbol->kind == kSymbolRoutine ||
                    symbol->kind == kSymbolNative);
}

}  // namespace

void Boundary(TokenRecord* first) { AppendStatement(NewStatementNodeAtToken(first)); }

void AppendAt(TokenRecord* first, ParseNode* statement) {
  Boundary(first);
  AppendStatement(statement);
}

void EndSourceLine() { FreeAllTokens(); }

void FinishModuleText(int lookahead) {
  // The text goes on with a token that cannot start a line: the parser
  // reports it, at that token, which stays on the ring for the message.
  if (lookahead > 0) return;
  const BiSymbol* scope = SymbolScopeState().currentScope;
  if (scope && scope->kind != kSymbolModule) ErrorAtToken(CurrentToken(), kUnterminatedDefinition);
  FreeAllTokens();
}

void FinishDebuggerStatement(TokenRecord* marker) {
  CompileStatementExpression(marker, &ExpectedResultType);
  ParseContext.moduleCode = false;
  FreeAllTokens();
}

void DebuggerExpression(ParseNode* expression) {
  AppendStatement(NewStatementNode(expression));
  AppendStatement(expression);
}

void DebuggerCall(ParseNode* reference, ParseNode* arguments) {
  if (IsCallNode(reference) || !IsProcedureSymbol(reference->symbol))
    ErrorAtNode(arguments, kArgumentsAfterCall);
  ParseNode* statement = BuildCall(reference, arguments, true, false, nullptr);
  AppendStatement(NewStatementNode(statement));
  AppendStatement(statement);
}

// The precompile driver turns the captured statement into statements of
// the procedure; the capture state ends with the statement.
void CompileEmbeddedSql(TokenRecord* statement, TokenRecord* endOfLine) {
  ParseContext.sqlCapture = false;
  const auto compile = ZuGetEngineServices().compileExecSql;
  if (!compile) ErrorAtToken(statement, kEmbeddedSqlError, "EXEC SQL is not supported");
  compile(statement, &endOfLine->position);
  ParseContext.sqlHostState = 0;
}

TokenRecord* AppendToken(TokenRecord* list, TokenRecord* token) {
  token->listNext = nullptr;
  token->listTail = token;
  if (!list) return token;
  list->listTail->listNext = token;
  list->listTail = token;
  return list;
}

ParseNode* JoinChains(ParseNode* first, ParseNode* second) {
  if (!first) return second;
  if (!second) return first;
  first->previousStatement->next = second;
  first->previousStatement = second->previousStatement;
  second->previousStatement = nullptr;
  return first;
}

// The operands of Set, Load and Unload are object references: an object
// named there is not replaced by its default member, and a type name may
// stand there (a form's class).
void BeginObjectStatement() {
  ParseContext.objectStatement = true;
  ReferenceFlags = {.typeNamesAsValues = true, .defaultMembersOff = true};
}

void EndObjectStatement() {
  ParseContext.objectStatement = false;
  ReferenceFlags = {};
}

// The right operand of Is is an object reference too.
void BeginIsOperand() { ReferenceFlags.defaultMembersOff = true; }

void EndIsOperand() { ReferenceFlags.defaultMembersOff = ParseContext.objectStatement; }

// On a single-line If, *Resume Else ...* resumes where the error arose:
// the Else belongs to the If and is read as the keyword, not as a label.
void BeginResumeTarget() {
  using namespace scan_internal;
  const int32_t c = SkipBlanksAndContinuations();
  bool elseFollows = false;
  if (Flags.ifLine && IsLetter(c)) {
    WordAhead word(c);
    elseFollows = word.Is("else");
    word.PushBack();
  } else {
    UngetChar(c);
  }
  SetLabelMode(!elseFollows);
}

}  // namespace grammar_internal

void ResetParseContext() {
  ParseContextFlags& context = ParseContext;
  context.declaring = false;
  context.constantName = false;
  context.constantValue = false;
  context.preDeclaration = false;
  context.globalDeclaration = false;
  context.defType = 0;
  context.labelContext = false;
  context.onEvent = false;
  context.moduleCode = false;
  context.typeName = false;
  context.newObject = false;
  context.sqlCapture = false;
  context.sqlHostState = 0;
  ClearScannerAfterDot();
}
