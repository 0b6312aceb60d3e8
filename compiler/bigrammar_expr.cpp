#include "compiler/bigrammar_actions.h"

// The expression actions of the grammar: operands, names, members and
// built-in calls.

namespace grammar_internal {

namespace {

// A reference's value is used unless a member access follows it.
bool ValueContext(int lookahead) {
  if (lookahead == kNoLookahead) return !PeekMemberAccess();
  return lookahead != kTokenDot && lookahead != kTokenMethodDot;
}

// A reference read with Is as the next token is the left operand of Is, an
// object reference: its default member is not applied.
struct DefaultMembersOffBeforeIs {
  bool saved = ReferenceFlags.defaultMembersOff;
  explicit DefaultMembersOffBeforeIs(int lookahead) {
    if (lookahead == kTokenIs) ReferenceFlags.defaultMembersOff = true;
  }
  ~DefaultMembersOffBeforeIs() { ReferenceFlags.defaultMembersOff = saved; }
};

bool IsProcedureSymbol(const BiSymbol* symbol) {
  return symbol && (symbol->kind == kSymbolProcedure || symbol->kind == kSymbolRoutine ||
                    symbol->kind == kSymbolNative);
}

}  // namespace

ParseNode* Parenthesised(ParseNode* expression) {
  expression->flags |= kNodeParenthesised;
  return expression;
}

ParseNode* NothingValue(TokenRecord* nothing) {
  ParseNode* node = CheckObjectSource(kTypeObject, nullptr);
  node->position = nothing->position;
  return node;
}

// A procedure named as a value is called, except a function's (or Property
// Get's) own name inside its body, which is its return value.
ParseNode* ValueOfTerm(ParseNode* term) {
  ParseNode* value = TypeLateBoundValue(term, kTypeVariant);
  bool returnValue = value->symbol && value->symbol == expr_internal::CurrentProcedure() &&
                     value->symbol->typeCode != kTypeNone;
  if (value->kind == kNodeVariableRead && IsProcedureSymbol(value->symbol) && !returnValue)
    value = BuildCall(value, nullptr, false, false, nullptr);
  return value;
}

ParseNode* BuiltInFunction(TokenRecord* name, ParseNode* arguments) {
  name->code = static_cast<int32_t>(name->payload.longValue);
  return BindBuiltInCall(name, arguments);
}

ParseNode* InputArguments(ParseNode* count, ParseNode* fileNumber) {
  return AppendToChain(AppendToChain(nullptr, count), fileNumber);
}

ParseNode* NameReference(TokenRecord* name, ParseNode* arguments, TokenRecord* openParen,
                         int lookahead) {
  // A constant's value is a declaration context: a constant named there
  // stays a variable node, which folding resolves later (a forward
  // reference) or reports as circular or undefined.
  struct DeclaringWhileConstantValue {
    bool saved = ParseContext.declaring;
    DeclaringWhileConstantValue() { ParseContext.declaring = saved || ParseContext.constantValue; }
    ~DeclaringWhileConstantValue() { ParseContext.declaring = saved; }
  } context;
  DefaultMembersOffBeforeIs isOperand(lookahead);
  return BuildNameReference(name, arguments, openParen, ValueContext(lookahead));
}

ParseNode* MemberAccess(ParseNode* object, TokenRecord* member, ParseNode* arguments,
                        TokenRecord* openParen, int lookahead) {
  DefaultMembersOffBeforeIs isOperand(lookahead);
  return BuildMemberAccess(object, member, arguments, openParen, ValueContext(lookahead));
}

// The argument keeps its ByVal token (a message about it points there);
// the node owns the token from now on.
ParseNode* ByValArgument(TokenRecord* byVal, ParseNode* argument) {
  argument->flags |= kNodeByValArgument;
  if (!argument->attachedToken && !argument->attachmentsBorrowed) {
    UnlinkToken(byVal);
    argument->attachedToken = byVal;
  }
  return argument;
}

}  // namespace grammar_internal
