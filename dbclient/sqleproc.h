#pragma once
#include "dbclient/sqlda.h"

// The remote procedure call: the client's side of the procedure server.

// The request's first bytes and the reply's.
inline constexpr char kRequestMagic[4] = {'T', 'Q', '5', 'P'};
inline constexpr char kReplyMagic[4] = {'T', 'Q', '5', 'R'};
inline constexpr uint8_t kWireVersion = 1;

// sqleproc_api and sqleproc_set_database, C programs' calls, are declared
// in tq5sqleproc.h (through sqlda.h).
