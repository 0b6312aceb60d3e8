#pragma once

#include "symbols/bisym.h"

// Lists of symbols chained through `sibling`.

// Reverses the list in place; writes the new head (NULL for an empty list)
// and returns the old head, now the last symbol.
BiSymbol* ReverseList(BiSymbol* head, BiSymbol** newHead);

// The first symbol of the list with that name (case ignored). A Static
// local renamed at module level ("_<procedure>_<name>") is found by its own
// declared name instead.
BiSymbol* FindListMemberByName(BiSymbol* first, const char* name);
