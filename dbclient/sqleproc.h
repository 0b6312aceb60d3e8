#pragma once
#include "dbclient/sqlda.h"
#include "foundation/zuexport.h"

// The remote procedure call: the client's side of the procedure server.

// The request's first bytes and the reply's.
inline constexpr char kRequestMagic[4] = {'T', 'Q', '5', 'P'};
inline constexpr char kReplyMagic[4] = {'T', 'Q', '5', 'R'};
inline constexpr uint8_t kWireVersion = 1;

extern "C" {
// Runs the stored procedure "path!entry" in a worker of the procedure
// server with the data (NULL: none), the input and output areas (either
// may be NULL) and the SQLCA. On return the output area's buffers and
// indicators hold what the procedure left and the SQLCA is the
// procedure's; when the call could not be made or did not finish, the
// SQLCA holds the client's error. Returns the SQLCA's SQLCODE.
ZU_EXPORT int sqleproc_api(const char* procedure, sqlchar* data, sqlda* input, sqlda* output,
                           sqlca* ca);
}
