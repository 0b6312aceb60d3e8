#pragma once

#include "symbols/bisym.h"

// Walks the locals of the running frames that hold objects: arrays with
// data, object references with an instance (also in Variants), user Types.
// The cursor starts NULL; each call gives the next local's address and
// symbol, from the current frame outward; at the end NULL, the cursor freed.
void* NextObjectLocal(void** cursor, BiSymbol** local);
