#pragma once
#include <cstdint>
#include <string>

#include "foundation/zuexport.h"

// Embedded SQL: the capture of an EXEC SQL statement from the scanner's
// input, its precompile through the precompiler services (one package per
// compiled module) and the statements it becomes, which call the run-time
// SQL services by name; and the binding of those names when a module is
// read back from an image.

// Fills the engine-services entries through which the compiler reaches the
// precompile driver and the image reader the run-time services. Hosts that
// compile or load embedded SQL call it once their interpreter exists.
void InstallEmbeddedSqlServices();

// The address of the run-time service that compiled code calls by this
// name, or NULL.
void* EmbeddedSqlService(const char* name);

// The database the precompiler works against (NULL or empty: the default
// one, TQ5DBDFT or the embedded database): the build's database, or the
// console host's command-line database.
void SetPrecompileDatabase(const char* database);

// Whether a precompiler service failed or warned since the flag was last
// cleared (the build entry reports 1562 then).
bool PrecompileFailed();
void ClearPrecompileFailed();

// Whether the precompiler's database refused its connect, stayed busy or
// did not take a module's package, so that the program is not to run (the
// failure is printed where it happened; the module's compile ended).
bool PrecompileStopsTheRun();
// Why the precompiler's database refused its connect, in the driver's words
// ("" when it did not since the flag was last cleared).
const std::string& PrecompileConnectFailure();

// The location of the stored procedure ("[schema.]library[!entry]") in the
// procedure catalog of the run's database, or "FAILURE" after reporting
// why (none, more than one, or the database failed).
std::string LookupProcedureLocation(const char* procedureName);

extern "C" {
// Writes the procedure's location into the destination, a String * 250,
// padded with blanks; a longer location gives "FAILURE".
ZU_EXPORT void _getSPPath(char* destination, const char* procedureName);
// Stores the library name whose packages the builds inside the server make
// (before any call there is none).
ZU_EXPORT void initDLL(const char* library);
}
