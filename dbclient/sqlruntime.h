#pragma once
#include <cstdint>

#include "foundation/zuexport.h"

// The run-time SQL services that compiled modules call, statement by
// statement, as the precompiler's task list says (sqltasks.h):
//   sqlastrt(program id, 0, SQLCA)        starts a statement of the package
//   sqlaaloc(descriptor, count, section, 0)
//   sqlastlv(descriptor, index, type, length, data, indicator, 0)
//                                         sets variable `index` (from 0)
//   sqlacall(kind, section, input, output, 0)
//                                         runs the section
//   sqlastop(0)                           ends the statement
// They fill the SQLCA given to sqlastrt: SQLCODE 0, 100 (no row) or
// negative, SQLWARN0 for a warning, the SQLSTATE and the message tokens.
// A section's statement is prepared once per connection and keeps its
// cursor between OPEN and CLOSE; every cursor is closed when the run ends.
// Host variables are always bound as parameters. They work within the open
// run (sqlrun.h), on its connection (runconnections.h).

struct sqlca;

extern "C" {
ZU_EXPORT void sqlastrt(const char* programId, int32_t reserved, sqlca* ca);
ZU_EXPORT void sqlaaloc(int16_t descriptor, int16_t count, int16_t section, int32_t reserved);
ZU_EXPORT void sqlastlv(int16_t descriptor, int16_t index, int16_t type, int32_t length, void* data,
                        void* indicator, int32_t reserved);
// sqlastlv under the name the variables of a procedure call use.
ZU_EXPORT void sqlasetv(int16_t descriptor, int16_t index, int16_t type, int32_t length, void* data,
                        void* indicator, int32_t reserved);
ZU_EXPORT void sqlacall(int16_t kind, int16_t section, int16_t input, int16_t output, int32_t reserved);
ZU_EXPORT void sqlastop(int32_t reserved);
// Dynamic SQL: not taken; they leave SQLCODE -84 in the statement's SQLCA.
ZU_EXPORT void sqlastls(int32_t length, void* text, int32_t reserved);
ZU_EXPORT void sqlausda(int16_t descriptor, void* area, int32_t reserved);
}
