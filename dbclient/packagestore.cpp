#include "dbclient/packagestore.h"

#include <sqlext.h>

#include <ctime>
#include <initializer_list>
#include <vector>

namespace {

// A statement with text parameters (an empty optional one is NULL); on
// success returns the statement handle in *out for reading, else frees
// nothing and leaves the handle in *failed.
SQLRETURN Run(SQLHDBC connection, const char* sql, std::initializer_list<std::string> parameters,
              SQLHSTMT* out, SQLHSTMT* failed) {
  SQLHSTMT statement = nullptr;
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);
  if (!SQL_SUCCEEDED(rc)) return rc;
  rc = SQLPrepare(statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql)), SQL_NTS);
  std::vector<SQLLEN> lengths(parameters.size());
  SQLUSMALLINT number = 1;
  for (const std::string& value : parameters) {
    if (!SQL_SUCCEEDED(rc)) break;
    lengths[number - 1] = static_cast<SQLLEN>(value.size());
    rc = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                          value.empty() ? 1 : value.size(), 0, const_cast<char*>(value.data()),
                          static_cast<SQLLEN>(value.size()), &lengths[number - 1]);
    ++number;
  }
  if (SQL_SUCCEEDED(rc)) rc = SQLExecute(statement);
  if (rc == SQL_NO_DATA) rc = SQL_SUCCESS;  // a DELETE of nothing
  if (!SQL_SUCCEEDED(rc)) {
    *failed = statement;
    return rc;
  }
  if (out != nullptr) {
    *out = statement;
  } else {
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
  }
  return rc;
}

// Reads text column `column` of the current row.
std::string Column(SQLHSTMT statement, SQLUSMALLINT column) {
  std::string value;
  char buffer[1024];
  SQLLEN length = 0;
  for (;;) {
    SQLRETURN rc = SQLGetData(statement, column, SQL_C_CHAR, buffer, sizeof buffer, &length);
    if (!SQL_SUCCEEDED(rc) || length == SQL_NULL_DATA) break;
    size_t got = (length == SQL_NO_TOTAL || length >= static_cast<SQLLEN>(sizeof buffer))
                     ? sizeof buffer - 1
                     : static_cast<size_t>(length);
    value.append(buffer, got);
    if (rc == SQL_SUCCESS) break;
  }
  return value;
}

// Runs a query and reads the first row: SQL_NO_DATA without one.
SQLRETURN QueryRow(SQLHDBC connection, const char* sql, std::initializer_list<std::string> parameters,
                   std::initializer_list<std::string*> columns, SQLHSTMT* failed) {
  SQLHSTMT statement = nullptr;
  SQLRETURN rc = Run(connection, sql, parameters, &statement, failed);
  if (!SQL_SUCCEEDED(rc)) return rc;
  rc = SQLFetch(statement);
  if (SQL_SUCCEEDED(rc)) {
    SQLUSMALLINT number = 1;
    for (std::string* column : columns) *column = Column(statement, number++);
    rc = SQL_SUCCESS;
  } else if (rc != SQL_NO_DATA) {
    *failed = statement;
    return rc;
  }
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  return rc;
}

std::string Now() {
  char text[32];
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
  return text;
}

}  // namespace

SQLRETURN StorePackage(SQLHDBC connection, const PackageKey& key, const std::string& programId,
                       const std::string& bindFile, const std::string& owner, SQLHSTMT* failed) {
  SQLRETURN rc = Run(connection, "DELETE FROM tq5cli.sections WHERE pkgschema = ? AND pkgname = ?",
                     {key.schema, key.name}, nullptr, failed);
  if (SQL_SUCCEEDED(rc)) {
    rc = Run(connection, "DELETE FROM tq5cli.packages WHERE pkgschema = ? AND pkgname = ?",
             {key.schema, key.name}, nullptr, failed);
  }
  if (SQL_SUCCEEDED(rc)) {
    rc = Run(connection,
             "INSERT INTO tq5cli.packages (pkgschema, pkgname, progid, bindfile, created, owner)"
             " VALUES (?, ?, ?, ?, ?, ?)",
             {key.schema, key.name, programId, bindFile, Now(), owner}, nullptr, failed);
  }
  return rc;
}

SQLRETURN FindPackageOwner(SQLHDBC connection, const PackageKey& key, std::string* owner,
                           SQLHSTMT* failed) {
  return QueryRow(connection, "SELECT owner FROM tq5cli.packages WHERE pkgschema = ? AND pkgname = ?",
                  {key.schema, key.name}, {owner}, failed);
}

SQLRETURN StoreSection(SQLHDBC connection, const PackageKey& key, int section, const std::string& sql,
                       const std::string& hostVariables, SQLHSTMT* failed) {
  return Run(connection,
             "INSERT INTO tq5cli.sections (pkgschema, pkgname, sectno, sqltext, hostvars)"
             " VALUES (?, ?, CAST(? AS INTEGER), ?, ?)",
             {key.schema, key.name, std::to_string(section), sql, hostVariables}, nullptr, failed);
}

SQLRETURN FindPackage(SQLHDBC connection, const std::string& programId, PackageKey* key,
                      SQLHSTMT* failed) {
  return QueryRow(connection, "SELECT pkgschema, pkgname FROM tq5cli.packages WHERE progid = ?",
                  {programId}, {&key->schema, &key->name}, failed);
}

SQLRETURN LoadSection(SQLHDBC connection, const PackageKey& key, int section, std::string* sql,
                      SQLHSTMT* failed) {
  return QueryRow(connection,
                  "SELECT sqltext FROM tq5cli.sections"
                  " WHERE pkgschema = ? AND pkgname = ? AND sectno = CAST(? AS INTEGER)",
                  {key.schema, key.name, std::to_string(section)}, {sql}, failed);
}
