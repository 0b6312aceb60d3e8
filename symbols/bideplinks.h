#pragma once
#include <cstdint>

#include "symbols/bisym.h"

// The dependency links between symbols: `uses` holds the symbols a symbol
// depends on, `usedBy` those that depend on it. A symbol is on one list at
// most once; new records go to the end.

// Add to the `uses` or `usedBy` list of the first symbol; 1 when either
// argument is NULL, else 0.
int32_t AddUsesLink(BiSymbol* symbol, BiSymbol* used);
int32_t AddUsedByLink(BiSymbol* symbol, BiSymbol* user);
// Appends to an existing list unless the symbol is on it.
void AddUsesEntry(SymbolLink* first, BiSymbol* symbol);
