#include "dbclient/packagestore.h"

#include <sqlext.h>

#include <cstdlib>
#include <algorithm>
#include <ctime>
#include <initializer_list>
#include <vector>

#include "dbclient/clientschema.h"
#include "dbclient/database.h"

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

SQLRETURN FindPackageRecord(SQLHDBC connection, const PackageKey& key, std::string* owner,
                            std::string* programId, SQLHSTMT* failed) {
  return QueryRow(connection, "SELECT owner, progid FROM tq5cli.packages WHERE pkgschema = ? AND pkgname = ?",
                  {key.schema, key.name}, {owner, programId}, failed);
}

namespace {

// The first statement of the store's write transaction.
SQLRETURN LockStore(SQLHDBC connection, SQLHSTMT* failed) {
  return Run(connection, ClientTableWriteLock(connection, "tq5cli.packages").c_str(), {}, nullptr, failed);
}

// Whether the package is stored with the program id and these sections.
SQLRETURN StoredAlike(SQLHDBC connection, const PackageKey& key, const std::string& programId,
                      const std::vector<BindSection>& sections, bool* alike, SQLHSTMT* failed) {
  *alike = false;
  std::string owner, storedId;
  SQLRETURN rc = FindPackageRecord(connection, key, &owner, &storedId, failed);
  if (rc == SQL_NO_DATA || !SQL_SUCCEEDED(rc) || storedId != programId) return rc == SQL_NO_DATA ? SQL_SUCCESS : rc;
  SQLHSTMT statement = nullptr;
  rc = Run(connection,
           "SELECT sectno, sqltext, hostvars FROM tq5cli.sections WHERE pkgschema = ? AND pkgname = ?"
           " ORDER BY sectno",
           {key.schema, key.name}, &statement, failed);
  if (!SQL_SUCCEEDED(rc)) return rc;
  size_t count = 0;
  bool same = true;
  while (SQL_SUCCEEDED(rc = SQLFetch(statement))) {
    const BindSection* expected = count < sections.size() ? &sections[count] : nullptr;
    ++count;
    same = same && expected != nullptr && Column(statement, 1) == std::to_string(expected->number) &&
           Column(statement, 2) == expected->sql && Column(statement, 3) == expected->hostVariables;
  }
  if (rc != SQL_NO_DATA) {
    *failed = statement;
    return rc;
  }
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  *alike = same && count == sections.size();
  return SQL_SUCCESS;
}

// A staged package is stored under the package's name, the mark and the
// program id's digits, a retired one (the package before the last build's)
// under the name, its mark and its digits: no package name holds a mark.
constexpr char kStagedMark = '~';
constexpr char kRetiredMark = '^';

PackageKey MarkedKey(const PackageKey& key, char mark, const std::string& programId) {
  return {key.schema, key.name + mark + programId.substr(std::min<size_t>(8, programId.size()))};
}

PackageKey StagedKey(const PackageKey& key, const std::string& programId) {
  return MarkedKey(key, kStagedMark, programId);
}

// Gives the package's rows, its sections' too, another name.
SQLRETURN RenamePackage(SQLHDBC connection, const PackageKey& from, const std::string& name, SQLHSTMT* failed) {
  SQLRETURN rc = SQL_SUCCESS;
  for (const char* table : {"sections", "packages"}) {
    if (!SQL_SUCCEEDED(rc)) break;
    rc = Run(connection,
             (std::string("UPDATE tq5cli.") + table + " SET pkgname = ? WHERE pkgschema = ? AND pkgname = ?").c_str(),
             {name, from.schema, from.name}, nullptr, failed);
  }
  return rc;
}

// The retired packages of the key: their names.
SQLRETURN RetiredNames(SQLHDBC connection, const PackageKey& key, std::vector<std::string>* names,
                       SQLHSTMT* failed) {
  SQLHSTMT statement = nullptr;
  SQLRETURN rc = Run(connection, "SELECT pkgname FROM tq5cli.packages WHERE pkgschema = ?", {key.schema},
                     &statement, failed);
  if (!SQL_SUCCEEDED(rc)) return rc;
  const std::string prefix = key.name + kRetiredMark;
  while (SQL_SUCCEEDED(rc = SQLFetch(statement))) {
    std::string name = Column(statement, 1);
    if (name.compare(0, prefix.size(), prefix) == 0) names->push_back(name);
  }
  if (rc != SQL_NO_DATA) {
    *failed = statement;
    return rc;
  }
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  return SQL_SUCCESS;
}

SQLRETURN DeletePackage(SQLHDBC connection, const PackageKey& key, SQLHSTMT* failed) {
  SQLRETURN rc = Run(connection, "DELETE FROM tq5cli.sections WHERE pkgschema = ? AND pkgname = ?",
                     {key.schema, key.name}, nullptr, failed);
  if (SQL_SUCCEEDED(rc)) {
    rc = Run(connection, "DELETE FROM tq5cli.packages WHERE pkgschema = ? AND pkgname = ?",
             {key.schema, key.name}, nullptr, failed);
  }
  return rc;
}


// The name of the retired or staged package of the key that has the
// program id ("" when there is none; a program id names one package).
SQLRETURN MarkedCopyName(SQLHDBC connection, const PackageKey& key, const std::string& programId,
                         std::string* copy, SQLHSTMT* failed) {
  copy->clear();
  std::string name;
  SQLRETURN rc = QueryRow(connection, "SELECT pkgname FROM tq5cli.packages WHERE pkgschema = ? AND progid = ?",
                          {key.schema, programId}, {&name}, failed);
  if (rc == SQL_NO_DATA) return SQL_SUCCESS;
  const bool marked = name.size() > key.name.size() && name.compare(0, key.name.size(), key.name) == 0 &&
                      (name[key.name.size()] == kStagedMark || name[key.name.size()] == kRetiredMark);
  if (SQL_SUCCEEDED(rc) && marked) *copy = name;
  return rc;
}

SQLRETURN WritePackage(SQLHDBC connection, const PackageKey& key, const std::string& programId,
                       const std::string& bindFile, const std::string& owner,
                       const std::vector<BindSection>& sections, SQLHSTMT* failed) {
  SQLRETURN rc = DeletePackage(connection, key, failed);
  if (SQL_SUCCEEDED(rc)) {
    rc = Run(connection,
             "INSERT INTO tq5cli.packages (pkgschema, pkgname, progid, bindfile, created, owner)"
             " VALUES (?, ?, ?, ?, ?, ?)",
             {key.schema, key.name, programId, bindFile, Now(), owner}, nullptr, failed);
  }
  for (const BindSection& section : sections) {
    if (!SQL_SUCCEEDED(rc)) break;
    rc = Run(connection,
             "INSERT INTO tq5cli.sections (pkgschema, pkgname, sectno, sqltext, hostvars)"
             " VALUES (?, ?, CAST(? AS INTEGER), ?, ?)",
             {key.schema, key.name, std::to_string(section.number), section.sql, section.hostVariables},
             nullptr, failed);
  }
  return rc;
}

// Runs `work` in one transaction that takes the store's write lock first;
// committed when it succeeds and *changed, else rolled back. The
// connection is in auto-commit mode before and after.
template <typename Work>
SQLRETURN InStoreTransaction(SQLHDBC connection, SQLHSTMT* failed, bool* changed, Work work) {
  *changed = false;
  SQLRETURN rc = SQLSetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT,
                                   reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
  if (!SQL_SUCCEEDED(rc)) return rc;
  rc = LockStore(connection, failed);
  if (SQL_SUCCEEDED(rc)) rc = work(changed);
  if (SQL_SUCCEEDED(rc)) rc = SQLEndTran(SQL_HANDLE_DBC, connection, *changed ? SQL_COMMIT : SQL_ROLLBACK);
  if (!SQL_SUCCEEDED(rc)) {
    SQLEndTran(SQL_HANDLE_DBC, connection, SQL_ROLLBACK);
    *changed = false;
  }
  SQLSetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
  return rc;
}

}  // namespace

SQLRETURN ReplacePackage(SQLHDBC connection, const PackageKey& key, const std::string& programId,
                         const std::string& bindFile, const std::string& owner,
                         const std::vector<BindSection>& sections, bool* written, SQLHSTMT* failed) {
  return InStoreTransaction(connection, failed, written, [&](bool* changed) -> SQLRETURN {
    bool alike = false;
    SQLRETURN rc = StoredAlike(connection, key, programId, sections, &alike, failed);
    if (SQL_SUCCEEDED(rc) && !alike) {
      rc = WritePackage(connection, key, programId, bindFile, owner, sections, failed);
      *changed = SQL_SUCCEEDED(rc);
    }
    return rc;
  });
}

SQLRETURN StagePackage(SQLHDBC connection, const PackageKey& key, const std::string& programId,
                       const std::string& bindFile, const std::string& owner,
                       const std::vector<BindSection>& sections, StagedCopy* staged, SQLHSTMT* failed) {
  *staged = StagedCopy::kNone;
  bool written = false;
  return InStoreTransaction(connection, failed, &written, [&](bool* changed) -> SQLRETURN {
    *staged = StagedCopy::kNone;
    bool alike = false;
    std::string storedOwner, storedId, copy;
    SQLRETURN rc = StoredAlike(connection, key, programId, sections, &alike, failed);
    if (SQL_SUCCEEDED(rc) && !alike) rc = FindPackageRecord(connection, key, &storedOwner, &storedId, failed);
    if (rc == SQL_NO_DATA) rc = SQL_SUCCESS;
    if (!SQL_SUCCEEDED(rc) || alike) return rc;
    const bool inPlace = storedId == programId;
    // A rebuild of a source built before makes the program id of the
    // package it retired, or of one a build cut short staged, whose object
    // file may be the one in place: that copy holds the same program's SQL
    // and becomes the staged one, written anew in this transaction, which
    // a failure of this build leaves in the store.
    if (!inPlace) rc = MarkedCopyName(connection, key, programId, &copy, failed);
    if (SQL_SUCCEEDED(rc) && !copy.empty()) rc = DeletePackage(connection, {key.schema, copy}, failed);
    if (!SQL_SUCCEEDED(rc)) return rc;
    rc = WritePackage(connection, inPlace ? key : StagedKey(key, programId), programId, bindFile, owner, sections,
                      failed);
    *changed = SQL_SUCCEEDED(rc);
    if (*changed && !inPlace) *staged = copy.empty() ? StagedCopy::kNew : StagedCopy::kKept;
    return rc;
  });
}

SQLRETURN PromotePackage(SQLHDBC connection, const PackageKey& key, const std::string& programId,
                         SQLHSTMT* failed) {
  const PackageKey staged = StagedKey(key, programId);
  bool promoted = false;
  return InStoreTransaction(connection, failed, &promoted, [&](bool* changed) -> SQLRETURN {
    std::string owner, stagedId, storedId;
    SQLRETURN rc = FindPackageRecord(connection, staged, &owner, &stagedId, failed);
    if (rc == SQL_NO_DATA) return SQL_SUCCESS;
    // The package before the earlier one goes; the earlier one is retired,
    // so that a call that began the earlier program just before the new
    // object file took its place still finds its SQL.
    std::vector<std::string> retired;
    if (SQL_SUCCEEDED(rc)) rc = RetiredNames(connection, key, &retired, failed);
    for (const std::string& name : retired) {
      if (!SQL_SUCCEEDED(rc)) break;
      rc = DeletePackage(connection, {key.schema, name}, failed);
    }
    if (SQL_SUCCEEDED(rc)) rc = FindPackageRecord(connection, key, &owner, &storedId, failed);
    if (rc == SQL_NO_DATA) {
      rc = SQL_SUCCESS;
    } else if (SQL_SUCCEEDED(rc)) {
      rc = RenamePackage(connection, key, MarkedKey(key, kRetiredMark, storedId).name, failed);
    }
    if (SQL_SUCCEEDED(rc)) rc = RenamePackage(connection, staged, key.name, failed);
    *changed = SQL_SUCCEEDED(rc);
    return rc;
  });
}

SQLRETURN DropStagedPackage(SQLHDBC connection, const PackageKey& key, const std::string& programId,
                            SQLHSTMT* failed) {
  bool dropped = false;
  return InStoreTransaction(connection, failed, &dropped, [&](bool* changed) -> SQLRETURN {
    SQLRETURN rc = DeletePackage(connection, StagedKey(key, programId), failed);
    *changed = SQL_SUCCEEDED(rc);
    return rc;
  });
}

SQLRETURN FindStagedPackages(SQLHDBC connection, const std::string& ownerPrefix,
                             std::vector<StagedRecord>* staged, SQLHSTMT* failed) {
  SQLHSTMT statement = nullptr;
  SQLRETURN rc = Run(connection, "SELECT pkgschema, pkgname, progid, owner FROM tq5cli.packages", {}, &statement,
                     failed);
  if (!SQL_SUCCEEDED(rc)) return rc;
  while (SQL_SUCCEEDED(rc = SQLFetch(statement))) {
    const std::string schema = Column(statement, 1);
    const std::string name = Column(statement, 2);
    const std::string programId = Column(statement, 3);
    const std::string owner = Column(statement, 4);
    const size_t mark = name.find(kStagedMark);
    if (mark == std::string::npos || owner.size() <= ownerPrefix.size() ||
        owner.compare(0, ownerPrefix.size(), ownerPrefix) != 0 ||
        owner.find('/', ownerPrefix.size()) != std::string::npos)
      continue;
    staged->push_back({{schema, name.substr(0, mark)}, programId});
  }
  if (rc != SQL_NO_DATA) {
    *failed = statement;
    return rc;
  }
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  return SQL_SUCCESS;
}

SQLRETURN LoadPackage(SQLHDBC connection, const std::string& programId, PackageKey* key,
                      std::map<int, std::string>* sections, SQLHSTMT* failed) {
  // One statement: the package with its sections of one version. A package
  // without sections gives one row with no section.
  SQLHSTMT statement = nullptr;
  SQLRETURN rc = Run(connection,
                     "SELECT p.pkgschema, p.pkgname, s.sectno, s.sqltext FROM tq5cli.packages p"
                     " LEFT JOIN tq5cli.sections s ON s.pkgschema = p.pkgschema AND s.pkgname = p.pkgname"
                     " WHERE p.progid = ?",
                     {programId}, &statement, failed);
  if (!SQL_SUCCEEDED(rc)) return rc;
  bool found = false;
  while (SQL_SUCCEEDED(rc = SQLFetch(statement))) {
    if (!found) {
      key->schema = Column(statement, 1);
      key->name = Column(statement, 2);
      key->name = key->name.substr(0, key->name.find_first_of({kStagedMark, kRetiredMark}));
      found = true;
    }
    const std::string number = Column(statement, 3);
    if (!number.empty()) (*sections)[std::atoi(number.c_str())] = Column(statement, 4);
  }
  if (rc != SQL_NO_DATA) {
    *failed = statement;
    return rc;
  }
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  return found ? SQL_SUCCESS : SQL_NO_DATA;
}
