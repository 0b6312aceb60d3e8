#pragma once
#include <cstdint>

#include "symbols/bisym.h"

// The locals a procedure must clear when it returns, hung on its CodeBlock
// (CodeBlock::localCleanupTable): the frame locals that hold a Variant, an
// Object, a user Type that needs clearing, or an array of one of these.
struct LocalCleanupTable {
  int32_t count;
  BiSymbol** locals;  // count symbols, in local-list order
};

// True when a member of the user Type is a Variant or an Object, a user
// Type that needs clearing, or an array of one of these.
bool TypeNeedsCleanup(const BiSymbol* userType);

// Builds the procedure's table, replacing any it had; NULL when no local
// needs clearing. A procedure without a CodeBlock is internal error -1;
// memory running out is error 7, leaving no table.
void BuildLocalCleanupTable(BiSymbol* procedure);

// Frees the block's table and clears the word.
void FreeLocalCleanupTable(CodeBlock* code);
