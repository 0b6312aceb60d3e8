#pragma once
#include <sql.h>

#include <string>

// Database names. A name is an ODBC data source when one of that name is
// configured; otherwise it is the embedded default database, an SQLite file
// NAME.db in the database directory, opened through the SQLite ODBC driver.
// Every connection gets the client's own "tq5cli" schema (the procedure
// catalog and the package store): on SQLite the file tq5cli.db of the
// database directory, attached as "tq5cli"; on a server a schema, created
// on first use.

// The longest database name taken.
inline constexpr size_t kDatabaseNameMax = 64;

// Whether the name is a plain name: not empty, at most kDatabaseNameMax
// bytes, no path separator, no leading '.', no control character and
// none of the characters that would change an ODBC connection string.
bool IsPlainDatabaseName(const char* name);

// The database directory: $TQ5DBDIR, else $XDG_DATA_HOME/tq5, else
// $HOME/.local/share/tq5; created (mode 0700) when missing. Empty when it
// cannot be made.
std::string DatabaseDirectory();

// Connects the allocated connection handle to the named database (NULL or
// empty: $TQ5DBDFT) with the credentials (NULL: none) and prepares the
// client's schema. Returns the CLI code; a refusal of ours (a name that is
// a path, no directory) is SQL_ERROR with a pending client diagnostic
// (clidiag.h).
SQLRETURN OpenNamedDatabase(SQLHDBC connection, const char* name, const char* userId,
                            const char* password);

// Whether the connection is to SQLite (else a database server).
bool IsSqliteConnection(SQLHDBC connection);
