#pragma once
#include <cstdint>

#include "values/bivaluecell.h"

struct BiSymbol;

// A data member read or assigned through a general call (calling state 0):
// cells[n - 1] is the object, a call that expects a result reads the
// member, a call without result assigns it the value in cells[0]. The
// cells are replaced by the result; returns pc. Errors: 422 for a member
// the instance does not have, 32000 for a data member of a class instance
// (not reachable late-bound), 450 for arguments that fit neither a read
// nor an assignment, 13 for a value that does not convert.
int32_t* AccessDataMember(BiSymbol* member, ValueCell* cells, int32_t n, const int32_t* typeWords,
                          int32_t expected, ValueCell** top, int32_t* pc);
