#include "dbclient/sqlcadiag.h"

#include <sqlext.h>

#include <cstring>
#include <initializer_list>

#include "dbclient/sqlcodes.h"

namespace {

// The state of a constraint violation, by the kind that SQLite's message
// names (the texts of every SQLite since 3.8).
const char* SqliteConstraintSqlstate(const char* message) {
  if (std::strstr(message, "NOT NULL constraint failed") != nullptr) return "23502";
  if (std::strstr(message, "FOREIGN KEY constraint failed") != nullptr) return "23503";
  if (std::strstr(message, "UNIQUE constraint failed") != nullptr) return "23505";
  if (std::strstr(message, "CHECK constraint failed") != nullptr) return "23514";
  return "23000";
}

// The SQLite driver answers every database error with the general state
// HY000 and SQLite's result code as the native code; the code's primary
// part (its low byte) gives the state class a server would have given, and
// for an SQL error (1) or a constraint (19) the message tells which one.
const char* SqliteSqlstate(SQLINTEGER native, const char* message) {
  switch (native & 0xFF) {
    case 1:  // an SQL error: syntax, a missing table or column
      if (std::strstr(message, "no such column") != nullptr || std::strstr(message, "has no column named") != nullptr)
        return "42703";
      if (std::strstr(message, "no such table") != nullptr || std::strstr(message, "no such function") != nullptr ||
          std::strstr(message, "no such index") != nullptr || std::strstr(message, "no such view") != nullptr)
        return "42704";
      if (std::strstr(message, "syntax error") != nullptr || std::strstr(message, "incomplete input") != nullptr)
        return "42601";
      return "42000";
    case 5:  // busy
    case 6:  // locked
      return "57033";
    case 13:  // full
      return "53100";
    case 18:  // too big
      return "54000";
    case 19:  // a constraint
      return SqliteConstraintSqlstate(message);
    case 20:  // a datatype mismatch
      return "22000";
    case 25:  // a parameter out of range
      return "07009";
    default:
      return nullptr;
  }
}

}  // namespace

const char* DiagnosticSqlstate(const char* sqlstate, SQLINTEGER native, const char* message) {
  // PostgreSQL's "lock not available" is the busy state every database
  // reports alike, and its undefined table and function (ODBC's table not
  // found) the one undefined-object state.
  if (std::strcmp(sqlstate, "55P03") == 0) return "57033";
  for (const char* undefined : {"42P01", "42883", "42S02"}) {
    if (std::strcmp(sqlstate, undefined) == 0) return "42704";
  }
  // A message names the component that raised it first, in brackets.
  if (std::strcmp(sqlstate, "HY000") == 0 && std::strncmp(message, "[SQLite]", 8) == 0) {
    if (const char* mapped = SqliteSqlstate(native, message)) return mapped;
  }
  return sqlstate;
}

void SqlcaFromDiagnostics(sqlca* ca, SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc) {
  SQLCHAR state[6] = {};
  SQLCHAR message[SQL_MAX_MESSAGE_LENGTH] = {};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  if (rc == SQL_INVALID_HANDLE ||
      !SQL_SUCCEEDED(SQLGetDiagRec(handleType, handle, 1, state, &native, message, sizeof message, &length))) {
    SqlcaSetError(ca, kSqlcodeDatabaseFailure, "no diagnostic", "58000");
    return;
  }
  const char* text =
      DiagnosticSqlstate(reinterpret_cast<const char*>(state), native, reinterpret_cast<const char*>(message));
  int32_t code = SqlcodeForSqlstate(text);
  // A failure whose state reads as success still failed.
  if (code >= 0) code = kSqlcodeDatabaseFailure;
  SqlcaSetError(ca, code, reinterpret_cast<const char*>(message), text);
}

bool DiagnosticIsBusy(SQLSMALLINT handleType, SQLHANDLE handle) {
  SQLCHAR state[6] = {};
  SQLCHAR message[SQL_MAX_MESSAGE_LENGTH] = {};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  if (!SQL_SUCCEEDED(SQLGetDiagRec(handleType, handle, 1, state, &native, message, sizeof message, &length)))
    return false;
  const char* text =
      DiagnosticSqlstate(reinterpret_cast<const char*>(state), native, reinterpret_cast<const char*>(message));
  return SqlcodeForSqlstate(text) == kSqlcodeDatabaseBusy;
}

void SqlcaSetWarning(sqlca* ca, bool truncation) {
  ca->sqlwarn[0] = 'W';
  if (truncation) ca->sqlwarn[kSqlwarnTruncation] = 'W';
}

void SqlcaNoteWarnings(sqlca* ca, SQLSMALLINT handleType, SQLHANDLE handle) {
  for (SQLSMALLINT record = 1;; ++record) {
    SQLCHAR state[6] = {};
    SQLCHAR message[SQL_MAX_MESSAGE_LENGTH] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetDiagRec(handleType, handle, record, state, &native, message,
                                     sizeof message, &length))) {
      return;
    }
    if (std::strncmp(reinterpret_cast<char*>(state), "01", 2) == 0) {
      SqlcaSetWarning(ca, std::strcmp(reinterpret_cast<char*>(state), "01004") == 0);
    }
  }
}
