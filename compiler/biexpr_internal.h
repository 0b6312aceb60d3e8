#pragma once
#include <cstdint>
#include <initializer_list>

#include "compiler/bierrpos.h"
#include "compiler/biexpr.h"
#include "compiler/bitree.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "foundation/zuexcept.h"
#include "symbols/biclass.h"
#include "symbols/bisym.h"
#include "symbols/opcodes.h"

// What the expression builders' files share: type tests, the symbol a
// node's value belongs to, chain edits and the raising of messages.

namespace expr_internal {

// Numeric: a type code from 2 to 11 (the whole range, not a list).
inline bool IsNumericType(int32_t type) { return type >= 2 && type <= 11; }
inline bool IsStringType(int32_t type) { return type >= kTypeString && type <= kTypeCString; }

// The symbol whose type the node's value has: its member, else its symbol.
inline BiSymbol* ValueSymbolOf(const ParseNode* node) {
  return node->memberSymbol ? node->memberSymbol : node->symbol;
}

// The value's symbol allows String/number conversions through Variant
// (symbol flag bit 3).
inline bool AllowsThroughVariant(const ParseNode* node) {
  const BiSymbol* symbol = ValueSymbolOf(node);
  return symbol && (symbol->flags & kFlagRegistryProperty);
}

inline bool IsCallKind(int32_t kind) {
  return kind == kOpCallBuiltIn || kind == kOpGeneralCall || kind == kOpCallProcedure;
}

// A node of a two-operand operator family (arithmetic, &, logical,
// comparison, Is), whose operands share the node's type.
bool IsTwoOperandOperator(int32_t kind);

// A constant node of the Null Variant.
bool IsNullConstant(const ParseNode* node);

[[noreturn]] inline void Fault(int32_t line) { InternalError(-1, line, "biexpr"); }

// Chains (linked through next, the first node's previousStatement holding
// the last).
ParseNode* ChainLast(ParseNode* chain);
uint32_t ChainLength(const ParseNode* chain);
// Appends the node; returns the chain's head.
ParseNode* AppendToChain(ParseNode* chain, ParseNode* node);
// The node at a 0-based index, NULL past the end.
ParseNode* ChainAt(ParseNode* chain, uint32_t index);

// A node's place in a chain, kept while the node is replaced: LeaveChain
// unlinks the node (its next and last links cleared) and EnterChain puts
// the replacement where it stood, updating *chain and the head's last link.
// chain may be NULL (the node is then only unlinked from its successor).
struct ChainPlace {
  ParseNode** chain;
  bool head;            // the node was the chain's first
  ParseNode* previous;  // the node before it, NULL when it was the head or not in the chain
  ParseNode* next;
  ParseNode* last;  // the head's last link, when the node was the head
};
ChainPlace LeaveChain(ParseNode* node, ParseNode** chain);
void EnterChain(const ChainPlace& place, ParseNode* node);

// The procedure being compiled, or NULL at module level.
BiSymbol* CurrentProcedure();
// The class whose code is being compiled: the parent of the current
// procedure (through a property to the property's parent), else the
// current scope's type symbol.
BiSymbol* AccessingClass();
}  // namespace expr_internal
