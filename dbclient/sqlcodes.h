#pragma once
#include <cstdint>

#include "dbclient/sqlda.h"
#include "foundation/zuexport.h"

// The SQLCODEs that the client layer itself sets (negative: the call did
// not happen or did not finish), with their SQLSTATEs and texts, and the
// client's message, interrupt and configuration services.

struct ClientSqlcode {
  int32_t code;
  const char* sqlstate;
  const char* text;  // "%s" takes the first message token
};

inline constexpr int32_t kSqlcodeProcedureNotFound = -444;
inline constexpr int32_t kSqlcodeServerNotStarted = -1032;
inline constexpr int32_t kSqlcodeServerBusy = -1040;
inline constexpr int32_t kSqlcodeRequestRefused = -1042;
inline constexpr int32_t kSqlcodeCallerRefused = -1060;
inline constexpr int32_t kSqlcodeProcedurePathRefused = -1109;
inline constexpr int32_t kSqlcodeProcedureAbended = -1131;
// What a procedure sets when its run ended by a signal (it is positive: the
// call came back, but the worker that ran it is not trusted again).
inline constexpr int32_t kSqlcodeRunAbended = 1131;

// The entry of a code, or NULL.
const ClientSqlcode* FindClientSqlcode(int32_t code);
// Sets the SQLCA to the code with the token.
void SqlcaSetClientError(sqlca* ca, int32_t code, const char* token);

// The item token of sqlfxsys that asks for the hold flag.
inline constexpr uint16_t kSqlfHoldFlag = 81;

// One item of a configuration query: its token and where its value goes.
struct sqlfupd {
  uint16_t token;
  char* ptrvalue;
};

extern "C" {
// The text of the SQLCA's code, wrapped at the line width (0: no wrapping),
// in the buffer: its length; 0 for SQLCODE 0; -4 for a negative width or a
// buffer of no size, -5 without an SQLCA.
ZU_EXPORT int sqlaintp_api(char* buffer, int16_t size, int16_t width, const char* messageFile,
                           sqlca* ca);
// The client's interrupt handler: there is none to install; clears the
// SQLCA and returns 0.
ZU_EXPORT int sqleisig_api(sqlca* ca);
// Reads server settings: item 81 writes the procedure server's hold flag
// (a 16-bit value; 0 outside a worker). Unknown items are left alone.
ZU_EXPORT int sqlfxsys(int16_t count, sqlfupd* items, sqlca* ca);
}
