#pragma once
#include <sql.h>

#include <string>

// The client's own schema "tq5cli": the procedure catalog
// "tq5cli.procedures" (one row per cataloged entry point, fourteen columns)
// and the package store ("tq5cli.packages", each with its program id, and
// their statements, "tq5cli.sections": SQL text and host-variable types). On SQLite the file tq5cli.db of the database
// directory is attached as "tq5cli" to every connection; on a server the
// schema and its tables are created on first use.

// Attaches or creates the schema on a new connection. Returns the CLI code;
// a failure leaves its diagnostic as a pending client diagnostic.
SQLRETURN PrepareClientSchema(SQLHDBC connection);

// The statement that opens a write transaction on a table of the schema:
// on SQLite a write of the schema's file, which waits for another writer
// there (a transaction that read first and wrote later would fail once
// that writer committed); on a server a lock of the table.
std::string ClientTableWriteLock(SQLHDBC connection, const std::string& table);
