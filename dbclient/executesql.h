#pragma once
#include <sql.h>

#include <cstdint>

#include "foundation/zuexport.h"

// Running one SQL statement: on a connection of its own to the named
// database, or on the caller's handles. A failure prints the diagnostics
// and the standard messages, rolls back, and closes only a connection this
// code opened; the caller's handles stay usable. The statement handle is
// freed on every path.

// A value bound to a '?' marker: a text (NULL: SQL NULL) or an integer.
struct SqlParameter {
  const char* text;
  int32_t integer;
  bool isInteger;
};

extern "C" {
// Runs the statement; result receives the CLI code of its execution.
// With a database name the statement runs on a new connection that is
// closed afterwards; without one on the given handles; without either on a
// connection to the chosen default database (TQ5DBDFT, the remembered name,
// or a name asked for). NULL on success, else the diagnostic buffer.
ZU_EXPORT char* ExecuteSQLwithHandle(const char* statement, int16_t* result, const char* database,
                                     SQLHENV environment, SQLHDBC connection);
// ExecuteSQLwithHandle without handles.
ZU_EXPORT char* ExecuteSQL(const char* statement, int16_t* result, const char* database);
}

// As ExecuteSQLwithHandle, with the values bound to the statement's
// markers in order (never spliced into its text).
char* ExecuteSQLwithParameters(const char* statement, const SqlParameter* parameters, int count,
                               int16_t* result, const char* database, SQLHENV environment,
                               SQLHDBC connection);

// Asks for a database name (the foundation's input request); the answer,
// cut to 63 characters, in a process-wide buffer. Empty when nothing can
// ask.
char* PromptDatabaseName(void* unused);
