#include "dbclient/clientschema.h"

#include <sqlext.h>

#include <iterator>
#include <string>

#include "dbclient/clidiag.h"
#include "dbclient/database.h"
#include "dbclient/sqlcadiag.h"
#include "dbclient/sqlcodes.h"

namespace {

constexpr const char* kTables[] = {
    "CREATE TABLE IF NOT EXISTS tq5cli.procedures ("
    " procschema VARCHAR(128) NOT NULL, procname VARCHAR(128) NOT NULL,"
    " definer VARCHAR(128), pkgschema VARCHAR(128), pkgname VARCHAR(128),"
    " proc_location VARCHAR(254), parm_style VARCHAR(32), language VARCHAR(16),"
    " stayresident VARCHAR(8), runopts VARCHAR(254), parm_list VARCHAR(3000),"
    " fenced VARCHAR(8), remarks VARCHAR(254), result_sets INTEGER)",
    "CREATE TABLE IF NOT EXISTS tq5cli.packages ("
    " pkgschema VARCHAR(128) NOT NULL, pkgname VARCHAR(128) NOT NULL,"
    " progid VARCHAR(40) NOT NULL UNIQUE, bindfile VARCHAR(1024), created VARCHAR(64),"
    " owner VARCHAR(1024),"
    " PRIMARY KEY (pkgschema, pkgname))",
    "CREATE TABLE IF NOT EXISTS tq5cli.sections ("
    " pkgschema VARCHAR(128) NOT NULL, pkgname VARCHAR(128) NOT NULL,"
    " sectno INTEGER NOT NULL, sqltext VARCHAR(32000), hostvars VARCHAR(4000),"
    " PRIMARY KEY (pkgschema, pkgname, sectno))",
};

constexpr const char* kTableNames[] = {"procedures", "packages", "sections"};

// Runs one statement; a failure keeps its first diagnostic for the caller
// (unless quiet).
SQLRETURN Run(SQLHDBC connection, const std::string& text, bool quiet = false) {
  SQLHSTMT statement = nullptr;
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);
  if (!SQL_SUCCEEDED(rc)) return rc;
  rc = SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())), SQL_NTS);
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA && !quiet) {
    SQLCHAR state[6] = {};
    SQLCHAR message[SQL_MAX_MESSAGE_LENGTH] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLGetDiagRec(SQL_HANDLE_STMT, statement, 1, state, &native, message, sizeof message, &length);
    const char* text = reinterpret_cast<char*>(message);
    const char* sqlstate = DiagnosticSqlstate(reinterpret_cast<char*>(state), native, text);
    // A database that stayed busy is told by its own code, not as a
    // connection that failed for no reason given.
    const std::string busy = SqlcodeForSqlstate(sqlstate) == kSqlcodeDatabaseBusy
                                 ? "SQL" + std::to_string(-kSqlcodeDatabaseBusy) + "N  The database stayed busy: "
                                 : "";
    SetClientDiagnostic(sqlstate, ("The tq5cli schema cannot be prepared: " + busy + text).c_str());
  } else if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) {
    rc = SQL_SUCCESS;
  }
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  return rc;
}

// An SQL character literal of the text (single quotes doubled).
std::string Literal(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

// Whether every table of the schema can be read already (a user who may
// not create them still gets a connection).
bool SchemaReady(SQLHDBC connection) {
  for (const char* table : kTableNames) {
    if (!SQL_SUCCEEDED(Run(connection, std::string("SELECT 1 FROM tq5cli.") + table + " WHERE 1 = 0", true))) {
      return false;
    }
  }
  return true;
}

// A package store made before packages had owners gets the column, when
// the user may change it; a reader connects either way.
SQLRETURN AddPackageOwner(SQLHDBC connection) {
  if (!SQL_SUCCEEDED(Run(connection, "SELECT owner FROM tq5cli.packages WHERE 1 = 0", true)))
    Run(connection, "ALTER TABLE tq5cli.packages ADD COLUMN owner VARCHAR(1024)", true);
  return SQL_SUCCESS;
}

// Whether all three tables exist, asked of the catalog so that the answer
// is no error inside a transaction (where an error would end it).
bool ServerTablesExist(SQLHDBC connection) {
  SQLHSTMT statement = nullptr;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement))) return false;
  const char* query = "SELECT COUNT(*) FROM pg_catalog.pg_tables WHERE schemaname = 'tq5cli'";
  SQLINTEGER count = 0;
  SQLLEN length = 0;
  bool exist = SQL_SUCCEEDED(SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(query)), SQL_NTS)) &&
               SQL_SUCCEEDED(SQLFetch(statement)) &&
               SQL_SUCCEEDED(SQLGetData(statement, 1, SQL_C_SLONG, &count, sizeof count, &length)) &&
               count == static_cast<SQLINTEGER>(std::size(kTableNames));
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  return exist;
}

// The schema's tables, and on a server the schema and the grants: everyone
// reads the catalog and the package store; writing stays with the schema's
// owner and whom it grants.
SQLRETURN CreateSchema(SQLHDBC connection, bool sqlite) {
  SQLRETURN rc = sqlite ? SQL_SUCCESS : Run(connection, "CREATE SCHEMA IF NOT EXISTS tq5cli");
  for (const char* table : kTables) {
    if (!SQL_SUCCEEDED(rc)) return rc;
    rc = Run(connection, table);
  }
  if (sqlite || !SQL_SUCCEEDED(rc)) return rc;
  rc = Run(connection, "GRANT USAGE ON SCHEMA tq5cli TO PUBLIC");
  for (const char* table : kTableNames) {
    if (!SQL_SUCCEEDED(rc)) break;
    rc = Run(connection, std::string("GRANT SELECT ON tq5cli.") + table + " TO PUBLIC");
  }
  return rc;
}

// Creates the schema under a lock that every first connection takes, so
// that two of them never create one object at once (where the second's
// IF NOT EXISTS would fail on the first's uncommitted row). SQLite: the
// database's write lock (BEGIN IMMEDIATE). A server: a lock of the
// transaction, after which the schema may stand already.
SQLRETURN CreateSchemaLocked(SQLHDBC connection, bool sqlite) {
  if (sqlite) {
    SQLRETURN rc = Run(connection, "BEGIN IMMEDIATE");
    if (!SQL_SUCCEEDED(rc)) return rc;
    rc = CreateSchema(connection, true);
    if (!SQL_SUCCEEDED(rc)) {
      Run(connection, "ROLLBACK", true);
      return rc;
    }
    return Run(connection, "COMMIT");
  }
  SQLRETURN rc = SQLSetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT,
                                   reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
  if (!SQL_SUCCEEDED(rc)) return rc;
  rc = Run(connection, "SELECT pg_advisory_xact_lock(hashtext('tq5cli schema'))");
  if (SQL_SUCCEEDED(rc) && !ServerTablesExist(connection)) rc = CreateSchema(connection, false);
  if (SQL_SUCCEEDED(rc)) rc = SQLEndTran(SQL_HANDLE_DBC, connection, SQL_COMMIT);
  if (!SQL_SUCCEEDED(rc)) SQLEndTran(SQL_HANDLE_DBC, connection, SQL_ROLLBACK);
  SQLSetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
  return rc;
}

}  // namespace

SQLRETURN PrepareClientSchema(SQLHDBC connection) {
  bool sqlite = IsSqliteConnection(connection);
  SQLRETURN rc = SQL_SUCCESS;
  if (sqlite) {
    rc = Run(connection, "ATTACH DATABASE " + Literal(DatabaseDirectory() + "/tq5cli.db") + " AS tq5cli");
    // With a write-ahead log, a run that read its package does not hold
    // back a precompile that stores another, nor the other way round; a
    // file that cannot switch yet keeps its journal.
    if (SQL_SUCCEEDED(rc)) Run(connection, "PRAGMA tq5cli.journal_mode = WAL", true);
  }
  if (!SQL_SUCCEEDED(rc)) return rc;
  if (SchemaReady(connection)) return AddPackageOwner(connection);
  return CreateSchemaLocked(connection, sqlite);
}

std::string ClientTableWriteLock(SQLHDBC connection, const std::string& table) {
  return IsSqliteConnection(connection) ? "DELETE FROM " + table + " WHERE 1 = 0"
                                        : "LOCK TABLE " + table + " IN EXCLUSIVE MODE";
}
