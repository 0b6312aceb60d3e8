#pragma once
#include <sql.h>

#include "dbclient/sqlda.h"

// Fills an SQLCA from the answer of the call-level interface: the first
// diagnostic of an error gives the SQLCODE (by its SQLSTATE's class), the
// SQLSTATE and the message tokens (the database's text, cut to 70 bytes);
// the warnings of a success set SQLWARN0, and a truncation SQLWARN1. An
// error of the SQLite driver (state HY000) gets the state that its SQLite
// result code stands for.

// The SQLSTATE of a diagnostic: the driver's, or for an error of the SQLite
// driver the state its result code stands for.
const char* DiagnosticSqlstate(const char* sqlstate, SQLINTEGER native, const char* message);

// After a failed call (rc neither success nor no data) on the handle.
void SqlcaFromDiagnostics(sqlca* ca, SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc);
// Whether the failure of the last call on the handle is the busy state: a
// lock that another connection holds (SQLCODE -913).
bool DiagnosticIsBusy(SQLSMALLINT handleType, SQLHANDLE handle);
// After a success with information: notes its warnings.
void SqlcaNoteWarnings(sqlca* ca, SQLSMALLINT handleType, SQLHANDLE handle);
// The flags beside SQLWARN0 that the services set (indexes of sqlwarn):
// a value cut short, fewer host variables than columns, a CALL made while
// the caller's transaction held changes not committed.
inline constexpr int kSqlwarnTruncation = 1;
inline constexpr int kSqlwarnFewerVariables = 3;
inline constexpr int kSqlwarnUncommittedChanges = 7;

// Marks a warning of the services' own; truncation also sets SQLWARN1.
void SqlcaSetWarning(sqlca* ca, bool truncation);
