#pragma once
#include <sql.h>

#include <string>

// Database names. A name is an ODBC data source when one of that name is
// configured; otherwise it is the embedded default database, an SQLite file
// NAME.db in the database directory, opened through the SQLite ODBC driver,
// with a write-ahead log where the file takes one.
// Every connection gets the client's own "tq5cli" schema (the procedure
// catalog and the package store): on SQLite the file tq5cli.db of the
// database directory, attached as "tq5cli"; on a server a schema, created
// on first use.

// The longest database name taken anywhere (a longer one is refused, never
// cut): what a record of the user-id cache holds.
inline constexpr size_t kDatabaseNameMax = 32;

// Whether the name is a plain name: not empty, no path separator, no
// leading '.', no control character and none of the characters that would
// change an ODBC connection string. (Its length is checked on its own.)
bool IsPlainDatabaseName(const char* name);
// The refusal of a name longer than kDatabaseNameMax; "" for one that is
// not.
std::string DatabaseNameLengthProblem(const char* name);

// The database directory: $TQ5DBDIR, else $XDG_DATA_HOME/tq5, else
// $HOME/.local/share/tq5; created (mode 0700) when missing. Empty when it
// cannot be made.
std::string DatabaseDirectory();
// The same directory's name, neither made nor looked at; empty when no
// variable names one.
std::string DatabaseDirectoryName();

// Connects the allocated connection handle to the named database (NULL or
// empty: $TQ5DBDFT) with the credentials (NULL: none) and prepares the
// client's schema. Returns the CLI code; a refusal of ours (a name that is
// a path or longer than kDatabaseNameMax, no directory) is SQL_ERROR with a
// pending client diagnostic (clidiag.h).
SQLRETURN OpenNamedDatabase(SQLHDBC connection, const char* name, const char* userId,
                            const char* password);

// How long a statement waits for a lock that another connection holds
// before it fails as busy: $TQ5DBWAIT seconds (0 to 3600), else 30.
int DatabaseWaitMilliseconds();

// Sets how long the connection's statements wait for a lock before they
// fail as busy (SQLite: its busy timeout; a server: its lock timeout);
// false when the database did not take it. On a server the setting is
// part of the transaction it is made in: a rollback undoes it.
bool SetLockWait(SQLHDBC connection, bool sqlite, int milliseconds);

// Whether the connection is to SQLite (else a database server).
bool IsSqliteConnection(SQLHDBC connection);

// The schema versions of an SQLite connection's databases (main, temp and
// each one attached), as one text that a change of any of their schemas
// changes, read in the connection's transaction; empty when they cannot be
// read.
std::string SqliteSchemaVersions(SQLHDBC connection);
