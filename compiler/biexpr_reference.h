#pragma once
#include <cstdint>

#include "compiler/bitoken.h"
#include "compiler/bitree.h"
#include "symbols/bisym.h"

// Steps that the name and member builders share.

namespace expr_internal {

// A Sub's parenthesised arguments, kept on its node for the call statement.
void AttachSubArguments(ParseNode* node, ParseNode* arguments);

// Arguments written after an Object variable, property or Type member
// belong to its class's default member: they are taken from *arguments and
// returned (343 when the class has no default member that takes them).
// NULL when they stay.
ParseNode* TakeDefaultMemberArguments(TokenRecord* token, BiSymbol* symbol, ParseNode** arguments);

// Whether a default member takes an index: an array, an Object, or a
// property or procedure with parameters.
bool TakesIndex(const BiSymbol* member);

// The last referenced variable after a reference; a symbol still without
// type becomes an Object, and so does the node.
void RecordReferencedVariable(ParseNode* node, BiSymbol* symbol, bool valueContext);

// The member access of a member known by its symbol, through a temporary
// name token at the token's position.
ParseNode* AccessMemberByName(ParseNode* object, BiSymbol* member, TokenRecord* token,
                              ParseNode* arguments, bool valueContext);

}  // namespace expr_internal
