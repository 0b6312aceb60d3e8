#pragma once
#include <sql.h>

#include <string>

// The package store in the client's schema: a package (schema, name) with
// its program id and bind file, and its sections, each the SQL text of one
// statement (with '?' markers) and the types of its host variables. Every
// value is bound as a parameter. Failures return the CLI code and leave
// the diagnostics on the statement, which the SQLCA is filled from
// (*failedStatement, freed by the caller with SQLFreeHandle).

struct PackageKey {
  std::string schema;
  std::string name;
};

// Replaces the package: its old sections go, the new row carries the
// program id, the bind file, the owner and the time of the store.
SQLRETURN StorePackage(SQLHDBC connection, const PackageKey& key, const std::string& programId,
                       const std::string& bindFile, const std::string& owner,
                       SQLHSTMT* failedStatement);
// The owner of the package ("" when it has none): SQL_NO_DATA when there
// is no such package.
SQLRETURN FindPackageOwner(SQLHDBC connection, const PackageKey& key, std::string* owner,
                           SQLHSTMT* failedStatement);
SQLRETURN StoreSection(SQLHDBC connection, const PackageKey& key, int section,
                       const std::string& sql, const std::string& hostVariables,
                       SQLHSTMT* failedStatement);

// The package of a program id: SQL_NO_DATA when there is none.
SQLRETURN FindPackage(SQLHDBC connection, const std::string& programId, PackageKey* key,
                      SQLHSTMT* failedStatement);
// The SQL text of a section: SQL_NO_DATA when there is none.
SQLRETURN LoadSection(SQLHDBC connection, const PackageKey& key, int section, std::string* sql,
                      SQLHSTMT* failedStatement);
