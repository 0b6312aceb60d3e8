#pragma once
#include <cstdint>

#include "symbols/bisym.h"

// The predefined symbols: built-in type names, True, False and Null, the
// implicit "Me", the keywords with their token numbers and the built-in
// functions and statements with their built-in numbers. They live until the
// process ends and take object numbers 1 to 244 in table order, and the
// copies of the built-in types in the types table 245 to 253, in every
// process, so images can name them by number.

inline constexpr int32_t kPredefinedRowCount = 233;
inline constexpr int32_t kExtensionRowCount = 11;
inline constexpr int32_t kPredefinedSymbolCount = kPredefinedRowCount + kExtensionRowCount;

// The first call fills the table of other names with the predefined symbols
// and builds the built-in types; a later call destroys every module symbol
// instead. Both leave no current scope and no declaration context. 0 on
// success; -1 when memory runs out on the first call.
int32_t InitSymbolTables();

// Makes one predefined symbol (at most kPredefinedSymbolCount of them, out
// of one block) named by the row's own text; suffix is 0 or '$'. NULL when
// the block cannot be had or is used up.
BiSymbol* DefinePredefinedSymbol(const char* name, char suffix, int32_t id, int32_t kind,
                                 int32_t fifthWord);
// Puts a copy of the type symbol, with the base as its typeSymbol, at the
// head of its chain in the types table. NULL when memory runs out.
BiSymbol* DefineBuiltinType(BiSymbol* symbol, BiSymbol* base);
// Gives the predefined constant of that name its size and its 16-byte value.
void DefinePredefinedConstant(const char* name, const void* value);
// Moves a generated procedure's parent to a standard module of the current
// program when its module is a class module.
void AttachToStandardModule(BiSymbol* symbol);

// The built-in type symbol of a type code that has one (1, 4, 6, 7, 8, 9,
// 12, 13, 15 and 17); NULL for any other code or before InitSymbolTables.
BiSymbol* PredefinedTypeSymbol(int32_t typeCode);
