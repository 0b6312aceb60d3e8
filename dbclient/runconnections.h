#pragma once
#include <poll.h>
#include <sql.h>

#include <chrono>
#include <optional>
#include <string>

#include "dbclient/sectioncache.h"

// The connections that runs (sqlrun.h) work on. A run takes one to its
// database at its first statement and gives it back when it ends, its
// transaction ended and its cursors closed. By default the connection is
// then closed: one connection per run. A process that turns keeping on
// (a procedure worker) keeps it instead, one per database and user, with
// the packages its runs read, and hands it to the next run on that
// database, unless it may not be clean: a run that lost it (a connection
// failure), that could not end its transaction, or that ran a statement
// that may leave something in the session (anything but a query or a
// change of rows: SET, PRAGMA, CREATE TEMPORARY TABLE, ...) closes it,
// and the next run opens a new one. A connection no run used for the idle
// time is closed while the process waits (WaitClosingIdleConnections).

struct RunConnection {
  SQLHENV environment = nullptr;
  SQLHDBC handle = nullptr;
  std::string key;  // the database and the user it connects as
  SectionCache packages;
  std::chrono::steady_clock::time_point lastUse;
  bool sqlite = false;
  // How long its statements wait for a lock now, in milliseconds (-1: not
  // known), and whether the open transaction set that (a server's rollback
  // undoes it).
  int lockWait = -1;
  bool lockWaitInTransaction = false;
};

// The database a run's name stands for: the name, else (NULL or empty)
// the default one, TQ5DBDFT.
std::string ResolvedDatabaseName(const char* database);

// Turns keeping on, a connection staying open for the seconds after the
// run that last used it; 0 turns it off.
void KeepRunConnections(int idleSeconds);

// A connection to the database (NULL or empty: the default one) for a
// run: a kept one, or one opened now with auto-commit off. NULL on a
// failure, with its text in *failure.
RunConnection* TakeRunConnection(const char* database, std::string* failure);

// Takes the connection back from its run, which ended its transaction
// (clean: it may go to another run as it is) or could not.
void GiveBackRunConnection(RunConnection* connection, bool clean);

// A procedure worker's call is answered within the call's time (0: no
// limit), counted from now: until the next call of this, a statement of
// the runs waits for a lock at most the smaller of the database's wait
// (TQ5DBWAIT) and what is left of that time, short of a margin for the
// answer. A lock held by the procedure's own caller then fails the
// statement with the lock's error, which the caller is answered with,
// before the server ends the call as out of time.
void LimitRunLockWaits(std::chrono::seconds callTime);

// Before a statement or a commit on the connection: its lock wait made
// what is left.
void FitLockWait(RunConnection* connection);

// After the connection's transaction ended (rolledBack: by a rollback).
void NoteTransactionEnded(RunConnection* connection, bool rolledBack);

// As poll() until the deadline (none: no time limit; an interruption by a
// signal waited through), closing each kept connection as its idle time
// passes.
int WaitClosingIdleConnections(struct pollfd* watched, nfds_t count,
                               const std::optional<std::chrono::steady_clock::time_point>& deadline = {});
