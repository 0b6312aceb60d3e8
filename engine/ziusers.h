#pragma once
#include "symbols/bisym.h"

// Activates (ZiDecl::SetActive, no cause) the declarations of every symbol
// that uses the symbol, directly or not, each symbol visited once per walk
// (marks bit 3 while it is being visited). A directive code block has no
// users of its own: every symbol of its module with a declaration stands
// for them.
void VisitUsers(BiSymbol* symbol);
