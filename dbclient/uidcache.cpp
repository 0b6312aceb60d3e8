/*
 * Keeps database credentials in two lists: a working list that is filled while logins are being
 * checked, and a persistent list that connects read. InitUID makes the working list and a pair of
 * ODBC handles, VerifyUID proves each login with a real connect before storing it, and TermUID
 * merges the working list into the persistent one or drops it. Until that merge, CachedCredentials
 * sees nothing of the new records. The lists, the handles and the on/off switch are shared by the
 * whole process. Calls that can fail return NULL on success and otherwise the CLI diagnostic
 * buffer.
 */
#include "dbclient/uidcache.h"

#include <sqlext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dbclient/clidiag.h"
#include "dbclient/database.h"
#include "foundation/bierrmsg.h"
#include "foundation/bimessagenumbers.h"

namespace {

// Growth of a list beyond the larger count when merging, and the extra
// records of a first working list.
constexpr int32_t kExtraRecords = 5;
// The most records a working list may ask for.
constexpr int32_t kMostRecords = 65535;

struct UidList {
  UidRecord* records = nullptr;
  int32_t count = 0;
};

UidList working;
UidList persistent;
bool cacheOn = true;
SQLHENV verifyEnvironment = nullptr;
SQLHDBC verifyConnection = nullptr;

// Zeroed memory makes each new record free, since inUse is 0. A count of 0 still allocates one
// record, so NULL can only mean that memory ran out.
UidRecord* NewRecords(int32_t count) {
  return static_cast<UidRecord*>(std::calloc(count > 0 ? count : 1, sizeof(UidRecord)));
}

// Wipes every record, then frees the block.
void Discard(UidList* list) {
  if (list->records != nullptr) {
    // explicit_bzero, because a plain memset just before free may be optimized away and leave
    // passwords in the heap.
    explicit_bzero(list->records, sizeof(UidRecord) * static_cast<size_t>(list->count));
    std::free(list->records);
  }
  *list = UidList{};
}

// The record is wiped first, so the three texts must not point into that same record.
void Store(UidRecord* record, const char* database, const char* userId, const char* password) {
  explicit_bzero(record, sizeof *record);
  record->inUse = 1;
  std::snprintf(record->database, sizeof record->database, "%.32s", database);
  std::snprintf(record->userId, sizeof record->userId, "%.18s", userId);
  std::snprintf(record->password, sizeof record->password, "%.30s", password);
}

char* Fail(const char* sqlstate, const std::string& text) {
  SetClientDiagnostic(sqlstate, text.c_str());
  PrintCliDiagnostics(nullptr, nullptr, nullptr);
  return CliDiagnosticBuffer();
}

// The connection goes first: ODBC refuses to free an environment that still has connections.
void FreeVerifyHandles() {
  if (verifyConnection != nullptr) SQLFreeHandle(SQL_HANDLE_DBC, verifyConnection);
  if (verifyEnvironment != nullptr) SQLFreeHandle(SQL_HANDLE_ENV, verifyEnvironment);
  verifyConnection = nullptr;
  verifyEnvironment = nullptr;
}

// Grows the persistent list to the count, keeping its records.
bool GrowPersistent(int32_t count) {
  UidRecord* grown = NewRecords(count);
  if (grown == nullptr) return false;
  std::memcpy(grown, persistent.records, sizeof(UidRecord) * static_cast<size_t>(persistent.count));
  // Only after the copy, as this wipes the old block. Pointers into the old list are dead from
  // here on.
  Discard(&persistent);
  persistent.records = grown;
  persistent.count = count;
  return true;
}

// When it fails for lack of memory, records merged before that point stay in the persistent list.
bool MergeWorkingList() {
  if (persistent.records == nullptr) {
    // The block changes owner without a copy; clearing working keeps the later Discard from
    // freeing it.
    persistent = working;
    working = UidList{};
    return true;
  }
  for (int32_t i = 0; i < working.count; ++i) {
    const UidRecord& from = working.records[i];
    if (from.inUse != 1) continue;
    UidRecord* to = FindUidRecord(persistent.records, persistent.count, from.database, i);
    if (to == nullptr) to = FindFreeUidRecord(persistent.records, persistent.count, i);
    if (to == nullptr) {
      // With 7 persistent records, all in use, and 3 working ones, the list grows to 7 + 5 = 12,
      // and the search below returns index 7, the first new record.
      int32_t larger = persistent.count > working.count ? persistent.count : working.count;
      if (!GrowPersistent(larger + kExtraRecords)) return false;
      to = FindFreeUidRecord(persistent.records, persistent.count, i);
      if (to == nullptr) return false;
    }
    Store(to, from.database, from.userId, from.password);
  }
  return true;
}

}  // namespace

UidRecord* FindUidRecord(UidRecord* list, int32_t count, const char* database, int32_t hint) {
  if (list == nullptr || database == nullptr) return nullptr;
  auto matches = [&](int32_t i) {
    return list[i].inUse == 1 && std::strcmp(list[i].database, database) == 0;
  };
  if (hint >= 0 && hint < count && matches(hint)) return &list[hint];
  for (int32_t i = 0; i < count; ++i) {
    if (matches(i)) return &list[i];
  }
  return nullptr;
}

UidRecord* FindFreeUidRecord(UidRecord* list, int32_t count, int32_t hint) {
  if (list == nullptr) return nullptr;
  if (hint >= 0 && hint < count && list[hint].inUse != 1) return &list[hint];
  for (int32_t i = 0; i < count; ++i) {
    if (list[i].inUse != 1) return &list[i];
  }
  return nullptr;
}

bool CachedCredentials(const char* database, const char** userId, const char** password) {
  if (!cacheOn || database == nullptr) return false;
  const UidRecord* record = FindUidRecord(persistent.records, persistent.count, database, 0);
  // An empty user id marks a database stored without credentials, so the outputs stay untouched.
  if (record == nullptr || record->userId[0] == '\0') return false;
  *userId = record->userId;
  *password = record->password;
  return true;
}

char* InitUID(int32_t count) {
  if (count < 0 || count > kMostRecords) {
    return Fail("HY009", "The user-id cache takes 0 to " + std::to_string(kMostRecords) + " records");
  }
  // Records of an earlier working list that TermUID has not merged are lost here; a refused count
  // returns before this and leaves them alone.
  Discard(&working);
  FreeVerifyHandles();
  // A count of 10 gives 15 records for the first list, but 10 once a persistent list exists.
  int32_t records = count + (persistent.records == nullptr ? kExtraRecords : 0);
  working.records = NewRecords(records);
  if (working.records == nullptr) return Fail("HY001", "No memory for the user-id cache");
  working.count = records;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &verifyEnvironment))) {
    PrintCliDiagnostics(nullptr, nullptr, nullptr);
    return CliDiagnosticBuffer();
  }
  // Must precede the connection handle, which ODBC does not allocate before the version is set.
  SQLSetEnvAttr(verifyEnvironment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, verifyEnvironment, &verifyConnection))) {
    PrintCliDiagnostics(verifyEnvironment, nullptr, nullptr);
    return CliDiagnosticBuffer();
  }
  return nullptr;
}

char* VerifyUID(const char* database, const char* userId, const char* password, int32_t hint) {
  if (database == nullptr) return Fail("HY009", "No database named");
  if (const std::string problem = DatabaseNameLengthProblem(database); !problem.empty()) {
    return Fail("HY090", problem);
  }
  // Looking for the database's own record before a free one keeps each database to a single
  // record.
  UidRecord* record = FindUidRecord(working.records, working.count, database, hint);
  if (record == nullptr) record = FindFreeUidRecord(working.records, working.count, hint);
  if (record == nullptr) {
    char text[160];
    std::snprintf(text, sizeof text,
                  RVNVGetMsg(kMsgUidCacheFull, "The user-id cache is full: no record for database %s"),
                  database);
    return Fail("HY014", text);
  }
  if (userId == nullptr) {
    Store(record, database, "", "");
    return nullptr;
  }
  // The list can exist without a connection when InitUID failed on a handle. Storing empty
  // credentials above needs none.
  if (verifyConnection == nullptr) return Fail("HY010", "The user-id cache is not initialized");
  SQLRETURN rc = OpenNamedDatabase(verifyConnection, database, userId, password == nullptr ? "" : password);
  if (!SQL_SUCCEEDED(rc)) {
    PrintCliDiagnostics(verifyEnvironment, verifyConnection, nullptr);
    return CliDiagnosticBuffer();
  }
  // Disconnecting frees the handle for the next login to verify. The record is written only
  // afterwards, so a failed check leaves an earlier entry as it was.
  if (!SQL_SUCCEEDED(SQLDisconnect(verifyConnection))) {
    PrintCliDiagnostics(verifyEnvironment, verifyConnection, nullptr);
    return CliDiagnosticBuffer();
  }
  Store(record, database, userId, password == nullptr ? "" : password);
  return nullptr;
}

char* TermUID(int32_t mode) {
  if (mode == 0 || mode == 2) {
    // Merging comes before the switch is set, so running out of memory leaves the cache on or off
    // as it was.
    if (!MergeWorkingList()) {
      Discard(&working);
      FreeVerifyHandles();
      return Fail("HY001", "No memory to keep the user-id cache");
    }
  }
  if (mode == 0) cacheOn = true;
  if (mode == 2) cacheOn = false;
  Discard(&working);
  // A failed handle release is reported, but the merge and the switch stay in effect.
  char* result = nullptr;
  if (verifyConnection != nullptr && !SQL_SUCCEEDED(SQLFreeHandle(SQL_HANDLE_DBC, verifyConnection))) {
    PrintCliDiagnostics(verifyEnvironment, verifyConnection, nullptr);
    result = CliDiagnosticBuffer();
  }
  verifyConnection = nullptr;
  if (verifyEnvironment != nullptr && !SQL_SUCCEEDED(SQLFreeHandle(SQL_HANDLE_ENV, verifyEnvironment))) {
    PrintCliDiagnostics(verifyEnvironment, nullptr, nullptr);
    result = CliDiagnosticBuffer();
  }
  verifyEnvironment = nullptr;
  return result;
}

// The pointer still belongs to the cache; a merge that grows the list, or a reset, frees the block
// behind it.
const UidRecord* PersistentUidList(int32_t* count) {
  *count = persistent.count;
  return persistent.records;
}

bool UidCacheEnabled() { return cacheOn; }

void ResetUidCache() {
  Discard(&working);
  Discard(&persistent);
  FreeVerifyHandles();
  cacheOn = true;
}
