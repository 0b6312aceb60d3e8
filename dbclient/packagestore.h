#pragma once
#include <sql.h>

#include <map>
#include <string>
#include <vector>

#include "dbclient/bindfile.h"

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

// The owner ("" when it has none) and program id of the package:
// SQL_NO_DATA when there is no such package.
SQLRETURN FindPackageRecord(SQLHDBC connection, const PackageKey& key, std::string* owner,
                            std::string* programId, SQLHSTMT* failedStatement);

// Writes the package in one transaction that takes the store's write lock
// before it reads anything, so that precompiles of one program at the same
// time wait for each other instead of failing: unless the stored package
// has the program id and exactly these sections already (then nothing is
// written), its old sections go and the new row carries the program id,
// the bind file, the owner and the time of the store. The connection is
// in auto-commit mode before and after. *written tells whether it wrote.
SQLRETURN ReplacePackage(SQLHDBC connection, const PackageKey& key, const std::string& programId,
                         const std::string& bindFile, const std::string& owner,
                         const std::vector<BindSection>& sections, bool* written,
                         SQLHSTMT* failedStatement);

// What StagePackage left for the build's end.
enum class StagedCopy {
  kNone,  // nothing staged: the stored package has the program id
  kNew,   // a new staged package: promoted when the build succeeds, else dropped
  // A copy of the program id was stored already (a retired package, or the
  // staged one of a build cut short, whose object file may be the one in
  // place): it is the staged package now, promoted when the build
  // succeeds and kept when it fails.
  kKept,
};

// Stages the package beside the stored one, for a build whose object file
// is put in place later: the stored package and its sections stay as they
// are, so that the running program keeps its SQL until PromotePackage or
// DropStagedPackage (both of the same program id). In one transaction under
// the store's write lock. Nothing is staged when the stored package has
// the program id already: then it is written in place, as ReplacePackage
// does, since the same id means the same source.
SQLRETURN StagePackage(SQLHDBC connection, const PackageKey& key, const std::string& programId,
                       const std::string& bindFile, const std::string& owner,
                       const std::vector<BindSection>& sections, StagedCopy* staged, SQLHSTMT* failedStatement);
// The staged package of the program id becomes the package, in one
// transaction: the earlier one is retired (a call that began the earlier
// program just before its object file was replaced still finds it by its
// program id), and the one retired before goes, with its sections. Success
// when nothing of the id is staged (another build put it in place already).
SQLRETURN PromotePackage(SQLHDBC connection, const PackageKey& key, const std::string& programId,
                         SQLHSTMT* failedStatement);
// The staged package of the program id goes; the stored one stays.
SQLRETURN DropStagedPackage(SQLHDBC connection, const PackageKey& key, const std::string& programId,
                            SQLHSTMT* failedStatement);

// A staged package: its package's key and its program id.
struct StagedRecord {
  PackageKey key;
  std::string programId;
};
// The staged packages whose owner is the prefix followed by a name without
// "/" (the modules of one library in one directory).
SQLRETURN FindStagedPackages(SQLHDBC connection, const std::string& ownerPrefix,
                             std::vector<StagedRecord>* staged, SQLHSTMT* failedStatement);

// The package of a program id, staged or stored, and the SQL texts of its
// sections by section number, read in one statement, so that they are of
// one version whatever a build writes meanwhile: SQL_NO_DATA when there is
// no such package.
SQLRETURN LoadPackage(SQLHDBC connection, const std::string& programId, PackageKey* key,
                      std::map<int, std::string>* sections, SQLHSTMT* failedStatement);
