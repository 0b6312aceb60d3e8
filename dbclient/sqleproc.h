#pragma once
#include <cstdint>

#include "dbclient/sqlda.h"

// The remote procedure call: the client's side of the procedure server.

// The request's first bytes and the reply's.
inline constexpr char kRequestMagic[4] = {'T', 'Q', '5', 'P'};
inline constexpr char kReplyMagic[4] = {'T', 'Q', '5', 'R'};
inline constexpr uint8_t kWireVersion = 1;
// The entry's result that a reply of the server's own carries (a refusal,
// or the answer for a call whose worker ended): the server closes the
// connection after it, and the caller's next call connects anew.
inline constexpr int32_t kServerOwnReply = INT32_MIN;

// sqleproc_api and sqleproc_set_database, C programs' calls, are declared
// in tq5sqleproc.h (through sqlda.h).
