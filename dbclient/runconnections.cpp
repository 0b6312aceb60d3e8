#include "dbclient/runconnections.h"

#include <sqlext.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>

#include "dbclient/cliconnect.h"
#include "dbclient/database.h"
#include "dbclient/uidcache.h"

namespace {

using Clock = std::chrono::steady_clock;

// The wait of a statement for a lock: the database's, shortened so that a
// worker's call is answered before its time runs out.
struct LockWaitLimit {
  int databaseWait = 0;
  std::optional<Clock::time_point> answerBy;
};
LockWaitLimit lockWaitLimit;

// Steps in which a wait cut short by the call's time shrinks, so that a
// long call resets it a few times a second at most.
constexpr int kLockWaitStep = 250;

// Keeping is off while negative.
int idleSeconds = -1;
// The kept connections that no run holds, by key.
std::map<std::string, std::unique_ptr<RunConnection>> kept;

// The database a run's name stands for, and the user its connect takes:
// connections to one database as two users are two.
std::string ConnectionKey(const char* database) {
  const std::string name = ResolvedDatabaseName(database);
  const char* userId = "";
  const char* password = nullptr;
  CachedCredentials(name.c_str(), &userId, &password);
  return name + '\n' + userId;
}

void Close(RunConnection* connection) {
  connection->packages.Clear();
  SQLDisconnect(connection->handle);
  SQLFreeHandle(SQL_HANDLE_DBC, connection->handle);
  SQLFreeHandle(SQL_HANDLE_ENV, connection->environment);
  delete connection;
}

// Whether the driver knows the connection to be gone (asked without a
// round trip; a driver that cannot tell says nothing).
bool KnownDead(SQLHDBC handle) {
  SQLUINTEGER dead = SQL_CD_FALSE;
  return SQL_SUCCEEDED(SQLGetConnectAttr(handle, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) &&
         dead == SQL_CD_TRUE;
}

void CloseIdle(Clock::time_point now) {
  for (auto it = kept.begin(); it != kept.end();) {
    if (now - it->second->lastUse >= std::chrono::seconds(idleSeconds)) {
      Close(it->second.release());
      it = kept.erase(it);
    } else {
      ++it;
    }
  }
}

// Milliseconds until the next kept connection's idle time passes; -1 when
// none is kept.
int UntilNextIdleEnd(Clock::time_point now) {
  int soonest = -1;
  for (const auto& [key, connection] : kept) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(connection->lastUse +
                                                             std::chrono::seconds(idleSeconds) - now);
    int milliseconds = static_cast<int>(std::max<int64_t>(left.count(), 0));
    if (soonest < 0 || milliseconds < soonest) soonest = milliseconds;
  }
  return soonest;
}

}  // namespace

std::string ResolvedDatabaseName(const char* database) {
  if (database != nullptr && database[0] != '\0') return database;
  const char* fallback = std::getenv("TQ5DBDFT");
  return fallback != nullptr ? fallback : "";
}

void KeepRunConnections(int seconds) {
  idleSeconds = seconds > 0 ? seconds : -1;
  if (idleSeconds < 0) {
    for (auto& [key, connection] : kept) Close(connection.release());
    kept.clear();
  }
}

RunConnection* TakeRunConnection(const char* database, std::string* failure) {
  std::string key = ConnectionKey(database);
  if (auto found = kept.find(key); found != kept.end()) {
    RunConnection* connection = found->second.release();
    kept.erase(found);
    return connection;
  }
  auto connection = std::make_unique<RunConnection>();
  if (char* text = ConnectClientDatabase(&connection->environment, &connection->handle,
                                         database != nullptr && database[0] != '\0' ? database : nullptr)) {
    *failure = text;
    return nullptr;
  }
  SQLSetConnectAttr(connection->handle, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
  connection->key = std::move(key);
  connection->sqlite = IsSqliteConnection(connection->handle);
  connection->lockWait = DatabaseWaitMilliseconds();
  return connection.release();
}

void GiveBackRunConnection(RunConnection* connection, bool clean) {
  if (idleSeconds < 0 || !clean || KnownDead(connection->handle) || kept.count(connection->key) != 0) {
    Close(connection);
    return;
  }
  connection->packages.Trim();
  connection->lastUse = Clock::now();
  kept.emplace(connection->key, connection);
}

void LimitRunLockWaits(std::chrono::seconds callTime) {
  lockWaitLimit.databaseWait = DatabaseWaitMilliseconds();
  lockWaitLimit.answerBy.reset();
  if (callTime.count() <= 0) return;
  // A quarter of a short call's time, a second of a longer one's, is left
  // for the procedure to end and the answer to go.
  const auto margin = std::min<std::chrono::milliseconds>(std::chrono::seconds(1), callTime / 4);
  lockWaitLimit.answerBy = Clock::now() + callTime - margin;
}

void FitLockWait(RunConnection* connection) {
  if (!lockWaitLimit.answerBy) return;
  int wait = lockWaitLimit.databaseWait;
  const int64_t left =
      std::chrono::duration_cast<std::chrono::milliseconds>(*lockWaitLimit.answerBy - Clock::now()).count();
  if (left < wait) wait = static_cast<int>(std::max<int64_t>(left, 0) / kLockWaitStep * kLockWaitStep);
  if (wait == connection->lockWait) return;
  const bool set = SetLockWait(connection->handle, connection->sqlite, wait);
  connection->lockWait = set ? wait : -1;
  if (set && !connection->sqlite) connection->lockWaitInTransaction = true;
}

void NoteTransactionEnded(RunConnection* connection, bool rolledBack) {
  if (rolledBack && connection->lockWaitInTransaction) connection->lockWait = -1;
  connection->lockWaitInTransaction = false;
}

int WaitClosingIdleConnections(struct pollfd* watched, nfds_t count,
                               const std::optional<Clock::time_point>& deadline) {
  for (;;) {
    const Clock::time_point now = Clock::now();
    if (idleSeconds > 0) CloseIdle(now);
    int timeout = UntilNextIdleEnd(now);
    if (deadline) {
      const int64_t left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now).count();
      if (left <= 0) return poll(watched, count, 0);
      if (timeout < 0 || left < timeout) timeout = static_cast<int>(std::min<int64_t>(left, INT32_MAX));
    }
    int ready = poll(watched, count, timeout);
    if (ready > 0 || (ready < 0 && errno != EINTR)) return ready;
  }
}
