#pragma once
#include <cstdint>

#include "dbclient/sqlda.h"

// The run of a program's embedded SQL. The host that runs a program (the
// console host with its command-line database; a procedure worker with
// its caller's database) opens the run before the program starts and ends
// it afterwards. The run-time SQL services (sqlruntime.h) work on one
// connection per run, taken at their first statement (runconnections.h:
// opened then, or in a procedure worker kept from an earlier run and
// clean): its work is committed when the run ends without error and
// rolled back otherwise; the program's COMMIT and ROLLBACK act on it in
// between. One run at a time per process.

// Opens the run against the database (NULL or empty: the default one). A
// run still open is ended first, rolled back.
void SqlRunBegin(const char* database);

// The database of the open run ("" for the default one); NULL when no run
// is open.
const char* SqlRunDatabase();

// Has the function called when the open run ends, before anything else
// the end does: for what a layer above keeps for one run. Nothing when no
// run is open.
void SqlRunAtEnd(void (*function)());

// Ends the run: commits when it succeeded, else rolls back; closes every
// cursor and gives the connection back (closed, or kept when clean). Returns 0, or the negative SQLCODE
// of a commit that failed (its work is then rolled back), with the SQLCA
// filled when one is given.
int32_t SqlRunEnd(bool succeeded, sqlca* ca);
