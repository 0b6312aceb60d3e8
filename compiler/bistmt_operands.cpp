/*
 * Brings operands to the type a run-time routine takes and builds the call. Callers split a parsed
 * chain with TakeChain, convert the nodes and pass them in source order to NewRoutineCall, which
 * stores them in reverse.
 */
#include "compiler/bigen.h"
#include "compiler/bistmt_internal.h"
#include "foundation/bimessagenumbers.h"

// The operands of the file and graphics statements and the calls of their
// run-time routines.

namespace stmt_internal {

namespace {

ParseNode* ObjectAsVariant(ParseNode* operand) {
  return operand->type == kTypeObject ? CoerceNode(kTypeVariant, operand, false) : operand;
}

}  // namespace

ParseNode* NumericOperand(ParseNode* operand, int32_t type) {
  return CoerceNumeric(type, ObjectAsVariant(operand));
}

// An Object is accepted by way of a Variant, but a number is an error and is not turned into text.
ParseNode* TextOperand(ParseNode* operand) {
  operand = ObjectAsVariant(operand);
  if (operand->type != kTypeString && operand->type != kTypeVariant)
    ErrorAtNode(operand, kStringExpected);
  return CoerceNode(kTypeString, operand, false);
}

// The node must have a value symbol, as it is used unchecked. For an array the size is that of its
// element type.
int32_t FixedLengthOfValue(const ParseNode* node) {
  const BiSymbol* symbol = expr_internal::ValueSymbolOf(node);
  if (symbol->typeCode == kTypeArray && symbol->typeSymbol) return symbol->typeSymbol->size;
  return symbol->size;
}

ParseNode* NewMissingArgument(const BiSourcePosition* position) {
  return NewNode(kNodeMissingArgument, position, 0);
}

ParseNode* NewRoutineCall(int32_t slot, const BiSourcePosition& position,
                          const std::vector<ParseNode*>& arguments) {
  ParseNode* call = NewNode(kOpCallBuiltIn, &position, static_cast<uint32_t>(arguments.size()));
  uint32_t child = 0;
  // Arguments a, b, c become the children c, b, a.
  for (auto argument = arguments.rbegin(); argument != arguments.rend(); ++argument)
    call->children[child++] = *argument;
  call->type = kTypeNone;
  SetCallBuiltIn(call, slot);
  return call;
}

std::vector<ParseNode*> TakeChain(ParseNode* chain) {
  std::vector<ParseNode*> nodes;
  while (chain) {
    // Read before the links are cleared; the nodes come out unlinked, ready to be children of a
    // call.
    ParseNode* next = chain->next;
    chain->next = nullptr;
    chain->previousStatement = nullptr;
    nodes.push_back(chain);
    chain = next;
  }
  return nodes;
}

}  // namespace stmt_internal
