/*
 * Maintains the node chains that expressions are built from, finds the procedure and class being
 * compiled, and limits tree depth. A chain is linked through next, and its head's
 * previousStatement points to the last node; AppendToChain and EnterChain keep that pointer up to
 * date. LeaveChain and EnterChain work as a pair: the first lifts a node out and records its
 * place, the second puts a node into that place.
 */
#include "compiler/biexpr.h"
#include "compiler/biexpr_internal.h"
#include "compiler/bigen.h"
#include "foundation/bimessagenumbers.h"
#include "symbols/bisym_scope.h"
#include "values/bivariant.h"

// Helpers the expression builders share: chains, the classes a value and
// the code being compiled belong to, and the depth limit of trees.

BiSymbol* LastReferencedVariable = nullptr;

namespace expr_internal {

namespace {

// The depth of the tree, counted no further than past the limit, so the
// walk itself never goes deeper than the trees the builders allow.
int32_t BoundedDepth(const ParseNode* node, int32_t limit) {
  if (!node) return 0;
  // A node reached with the limit used up counts as 1 without a visit to its children, so the
  // result is at most limit + 1: with a limit of 2, a line of five nodes gives 3, enough to show
  // that it is too deep.
  if (limit <= 0) return 1;
  int32_t deepest = 0;
  for (uint32_t i = 0; i < node->childCount && deepest < limit; ++i) {
    int32_t depth = BoundedDepth(node->children[i], limit - 1);
    if (depth > deepest) deepest = depth;
  }
  return deepest + 1;
}

}  // namespace

bool IsNullConstant(const ParseNode* node) {
  return node->kind == kOpConstantVariant && node->value.variant.vt == VT_NULL;
}

ParseNode* ChainLast(ParseNode* chain) {
  if (!chain) return nullptr;
  while (chain->next) chain = chain->next;
  return chain;
}

uint32_t ChainLength(const ParseNode* chain) {
  uint32_t count = 0;
  for (; chain; chain = chain->next) ++count;
  return count;
}

ParseNode* AppendToChain(ParseNode* chain, ParseNode* node) {
  // The node joins alone: anything that followed it is cut off here.
  node->next = nullptr;
  if (!chain) {
    node->previousStatement = node;
    return node;
  }
  ChainLast(chain)->next = node;
  chain->previousStatement = node;
  return chain;
}

ParseNode* ChainAt(ParseNode* chain, uint32_t index) {
  for (; chain && index > 0; --index) chain = chain->next;
  return chain;
}

// Until EnterChain runs, the chain still leads to the removed node, whose next is now null, so a
// walk between the two calls would stop there and miss the rest.
ChainPlace LeaveChain(ParseNode* node, ParseNode** chain) {
  ChainPlace place{chain, false, nullptr, node->next, nullptr};
  if (chain && *chain == node) {
    place.head = true;
    place.last = node->previousStatement;
  } else if (chain) {
    for (ParseNode* walk = *chain; walk; walk = walk->next) {
      if (walk->next != node) continue;
      place.previous = walk;
      break;
    }
  }
  node->next = nullptr;
  node->previousStatement = nullptr;
  return place;
}

void EnterChain(const ChainPlace& place, ParseNode* node) {
  node->next = place.next;
  if (place.head) {
    *place.chain = node;
    // With nothing after it, the new node is itself the last one; the saved last would be the node
    // that left.
    node->previousStatement = place.next ? place.last : node;
  } else if (place.previous) {
    place.previous->next = node;
    if (!place.next) (*place.chain)->previousStatement = node;
  }
}

BiSymbol* CurrentProcedure() {
  BiSymbol* scope = SymbolScopeState().currentScope;
  return scope && scope->kind == kSymbolProcedure ? scope : nullptr;
}

BiSymbol* AccessingClass() {
  BiSymbol* scope = SymbolScopeState().currentScope;
  if (!scope) return nullptr;
  if (scope->kind == kSymbolProcedure || scope->kind == kSymbolRoutine) {
    BiSymbol* parent = scope->parent;
    // A procedure under a property has its class one level further up.
    if (parent && parent->kind == kSymbolProperty) parent = parent->parent;
    if (parent && parent->kind == kSymbolType) return parent;
    if (parent && parent->kind == kSymbolModule) return parent->typeSymbol;
    return nullptr;
  }
  return scope->typeSymbol;
}
}  // namespace expr_internal

void CheckExpressionDepth(ParseNode* node) {
  using namespace expr_internal;
  if (BoundedDepth(node, kMaxExpressionDepth) > kMaxExpressionDepth)
    ErrorAtNode(node, kExpressionTooComplex);
}

ParseNode* NewBuiltInCall(int32_t slot, int32_t type, const BiSourcePosition* position,
                          std::initializer_list<ParseNode*> children) {
  ParseNode* call =
      NewNode(kOpCallBuiltIn, position, static_cast<uint32_t>(children.size()), children);
  call->type = type;
  SetCallBuiltIn(call, slot);
  return call;
}
