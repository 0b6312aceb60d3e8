#pragma once

#include "symbols/bisym.h"

// Gives a class member variable its offset in the class's instance record
// and grows the record: the first place from the end of the base-class
// references, at the member's alignment, that overlaps neither another
// member nor a base-class reference. The class's alignment becomes at least
// the member's; the instance size grows to cover the member, rounded up to
// the class's alignment. A record beyond 31 bits is compile error -145.
void PlaceClassMember(BiSymbol* classSymbol, BiSymbol* member);
