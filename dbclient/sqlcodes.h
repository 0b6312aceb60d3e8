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

// The codes of the precompiler and the run-time SQL services: their own
// refusals, and the codes that the SQLSTATE classes of the database's
// answers map to (SqlcodeForSqlstate).
inline constexpr int32_t kSqlcodeNotFound = 100;
inline constexpr int32_t kSqlcodeStatementRefused = -84;
inline constexpr int32_t kSqlcodeStatementInvalid = -104;
inline constexpr int32_t kSqlcodeUndefinedObject = -204;
inline constexpr int32_t kSqlcodeUndefinedColumn = -206;
inline constexpr int32_t kSqlcodeDataException = -302;
inline constexpr int32_t kSqlcodeNullWithoutIndicator = -305;
inline constexpr int32_t kSqlcodeNullNotAllowed = -407;
inline constexpr int32_t kSqlcodeNotANumber = -420;
inline constexpr int32_t kSqlcodeCursorNotOpen = -501;
inline constexpr int32_t kSqlcodeCursorAlreadyOpen = -502;
inline constexpr int32_t kSqlcodeCursorUnknown = -504;
inline constexpr int32_t kSqlcodeForeignKey = -530;
inline constexpr int32_t kSqlcodeCheckConstraint = -545;
// A duplicate key; also a constraint violation whose kind is not told.
inline constexpr int32_t kSqlcodeDuplicateKey = -803;
inline constexpr int32_t kSqlcodeHostVariableInvalid = -804;
inline constexpr int32_t kSqlcodePackageNotFound = -805;
inline constexpr int32_t kSqlcodeMoreThanOneRow = -811;
inline constexpr int32_t kSqlcodeRolledBack = -911;
inline constexpr int32_t kSqlcodeResourceUnavailable = -904;
inline constexpr int32_t kSqlcodeDatabaseBusy = -913;
inline constexpr int32_t kSqlcodeTransactionState = -918;
inline constexpr int32_t kSqlcodeDatabaseFailure = -901;
inline constexpr int32_t kSqlcodeNoConnection = -1024;
inline constexpr int32_t kSqlcodePrecompileNotStarted = -4940;
inline constexpr int32_t kSqlcodeHostVariableMismatch = -4941;
inline constexpr int32_t kSqlcodePackageOwned = -4942;

// The SQLCODE of a five-character SQLSTATE: by the states that have one
// of their own (an undefined object or column, a syntax error, each kind of
// constraint violation, a busy database), else by its class: 0 for success and warnings (class 00, 01),
// 100 for no data (02), a negative code for every other class.
int32_t SqlcodeForSqlstate(const char* sqlstate);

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
