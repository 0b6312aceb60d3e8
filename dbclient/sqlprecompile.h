#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "dbclient/sqlda.h"
#include "dbclient/sqltasks.h"
#include "foundation/zuexport.h"

// The precompiler services. Per module: sqlainit starts a package on a
// connection to the database (with the credentials every client connection
// uses: the user-id cache or the prompt); per embedded statement the
// compiler registers the statement's host variables in marker order with
// sqlaahvr and then hands the statement to sqlacmpl, which classifies it,
// puts a '?' marker where each host variable stood, gives each statement
// that needs one a section of the package with its SQL text and
// host-variable types, and answers the task list (sqltasks.h); sqlafini
// keeps or drops the package. Each returns the SQLCODE it leaves in the
// SQLCA: 0 for success, negative for failure.

extern "C" {
// Starts the package `packageName` in the database (NULL or empty: the
// default one). The credential argument is not used. Options: the bind
// file is written at sqlafini when kSqlaOptionBindFile is 1; the package's
// schema is kSqlaOptionCollection's text, else the connection's user name,
// else "TQ5". Writes the 40-byte program id (no terminator) that the
// run-time services find the package by: with a source version
// (kSqlaOptionVersion) the same for the same package, owner and version,
// else a new one. A package of that name made before is replaced when this
// one is kept; one that belongs to another owner (kSqlaOptionOwner) is not,
// and sqlainit fails with -4942. Nothing is written before sqlafini.
ZU_EXPORT int32_t sqlainit(const char* packageName, const char* database, const char* credential,
                           int16_t credentialLength, const char* bindFile,
                           const sqla_option* options, int32_t optionCount, char* programId,
                           sqlca* ca);
// Registers the next host variable of the statement being precompiled:
// its name, SQL type and length (sqlda.h), its id (which the task list
// names it by) and whether it is an SQLDA.
ZU_EXPORT int32_t sqlaahvr(const char* name, int16_t sqlType, int32_t length, int32_t id,
                           int16_t sqldaFlag, sqlca* ca);
// Precompiles one statement; *tasks receives a list of *taskCount pairs,
// to be freed with free() (NULL when empty or on failure).
ZU_EXPORT int32_t sqlacmpl(const char* text, int32_t line, sqla_task** tasks, int32_t* taskCount,
                           sqlca* ca);
// Ends the package: commit 1 keeps it (and writes the bind file when
// asked) in one transaction of the package store, which leaves a stored
// package with the same program id and sections as it is; 0 drops it; the
// connection is closed.
ZU_EXPORT int32_t sqlafini(int16_t commit, sqlca* ca);
}

// The name the database of the package being precompiled gives itself
// (its DBMS name); "" when no package is open or the database does not say.
std::string PrecompileDbmsName();

// A build whose object file is put in place after its compile keeps the
// running program's packages until then: from StartPackageStaging on,
// sqlafini stages each package it keeps beside the stored one (the store's
// StagePackage). EndPackageStaging(true), once the new object file is in
// place, makes them the packages and the earlier ones go; false (the build
// failed) drops those it staged anew and leaves a copy of its program id
// that was stored before (the package of a build cut short may be the one
// the object file in place runs). It answers 0 or the first failure's
// SQLCODE, with the SQLCA filled; staging is over either way.
// Before the first package of the staging, sqlainit calls `first` with the
// package's database (NULL: the default one), once.
void StartPackageStaging(std::function<void(const char* database)> first = {});
int32_t EndPackageStaging(bool keep, sqlca* ca);

// Before a build (database NULL: the default one): the packages that
// builds cut short staged for the
// modules whose owner is the prefix and a file name (one library in one
// directory). Those whose program id the object file in place runs
// (inPlace) become the packages, the others go. 0 or the first failure's
// SQLCODE, with the SQLCA filled.
int32_t SettleStagedPackages(const char* database, const std::string& ownerPrefix,
                             const std::function<bool(const std::string&)>& inPlace, sqlca* ca);
