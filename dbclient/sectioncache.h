#pragma once
#include <sql.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dbclient/packagestore.h"
#include "dbclient/sqlhostvar.h"

// The packages that the runs on one connection have read, by program id:
// each package's section texts, read at once from the package store, and
// its sections' statements, prepared on first use. They stay with the
// connection from run to run: a program id names one precompile of one
// source, so a program rebuilt with other SQL has another id and reads
// its own package. The packages used least lately go once more than
// kCachedPackagesMost are kept, at the end of a run.

struct Section {
  SQLHSTMT statement = nullptr;  // prepared on first use
  bool open = false;             // a cursor's result is open
  bool searched = false;         // UPDATE or DELETE: no row touched is "not found"
  bool changesRows = false;      // INSERT, UPDATE, DELETE or REPLACE: its row count tells what it changed
  bool changesSchema = false;    // CREATE or DROP, which may find nothing to do (IF NOT EXISTS, IF EXISTS)
  bool call = false;             // CALL of a stored procedure, not prepared
  bool keepsSession = false;     // a query or a change of rows: the session stays as it was
  std::string procedure;         // CALL: the procedure's name; "" for the first input's
  std::vector<BoundInput> inputs;  // the bound values, kept while a result may read them
};

struct CachedPackage {
  PackageKey key;
  std::map<int, std::string> texts;  // the SQL of every section
  std::map<int, Section> sections;   // the sections used so far
  uint64_t lastUse = 0;
};

class SectionCache {
public:
  static constexpr size_t kCachedPackagesMost = 32;

  SectionCache() = default;
  SectionCache(const SectionCache&) = delete;
  SectionCache& operator=(const SectionCache&) = delete;
  ~SectionCache() { Clear(); }

  // The package of the program id, read from the store on the connection
  // when it is not kept yet: SQL_SUCCESS with *package set, SQL_NO_DATA
  // when the store has none, else the failure with the statement that
  // failed (*failedStatement, freed by the caller).
  SQLRETURN Find(SQLHDBC connection, const std::string& programId, CachedPackage** package,
                 SQLHSTMT* failedStatement);
  // Closes every open cursor.
  void CloseCursors();
  // Whether a cursor is open.
  bool HasOpenCursor() const;
  // Lets the packages used least lately go, down to kCachedPackagesMost.
  void Trim();
  // Frees every statement and forgets every package.
  void Clear();

private:
  std::map<std::string, CachedPackage> packages_;
  uint64_t uses_ = 0;
};

// Whether a statement that begins with the word (upper case) leaves the
// session's state as it found it, beyond its transaction: a query or a
// change of rows.
bool KeepsSession(const std::string& firstWord);
