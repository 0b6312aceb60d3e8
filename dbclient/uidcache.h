#pragma once
#include <cstdint>

#include "foundation/zuexport.h"

// The user-id cache: verified user ids and passwords per database, which
// connects use in place of a login. Passwords live in memory only: they are
// never logged or written, and every record is wiped before its block is
// freed.

struct UidRecord {
  int32_t inUse;      // 1 in use, else 0
  char database[33];  // at most 32 characters
  char userId[19];    // at most 18; empty: connect without credentials
  char password[32];  // at most 30
};
static_assert(sizeof(UidRecord) == 88);

// The in-use record of the database: the hint first (when it lies inside
// the list), then every record in order; NULL when there is none.
UidRecord* FindUidRecord(UidRecord* list, int32_t count, const char* database, int32_t hint);
// A record not in use: the hint first, then the first free one; or NULL.
UidRecord* FindFreeUidRecord(UidRecord* list, int32_t count, int32_t hint);

// The credentials that a connect to the database takes from the cache
// (cache switch on, a record of the database with a user id): true with
// both texts set, valid until the cache changes; else false.
bool CachedCredentials(const char* database, const char** userId, const char** password);

extern "C" {
// Makes the working list of count records (5 more when there is no
// persistent list yet) and the verifying handles. NULL or the diagnostic
// buffer.
ZU_EXPORT char* InitUID(int32_t count);
// Verifies the user id and password by connecting (a NULL user id stores
// the database with empty credentials) and records them in the working
// list. A full working list is an error; no other database's record is
// overwritten. NULL or the diagnostic buffer.
ZU_EXPORT char* VerifyUID(const char* database, const char* userId, const char* password,
                          int32_t hint);
// Mode 0 or 2 merges the working list into the persistent list (mode 0
// turns the cache on, 2 off); mode 1 merges nothing. Frees the working list
// and the verifying handles. NULL or the diagnostic buffer.
ZU_EXPORT char* TermUID(int32_t mode);
}

// For tests: the persistent list and its count, and the cache switch.
const UidRecord* PersistentUidList(int32_t* count);
bool UidCacheEnabled();
// Wipes and frees both lists and restores the start state.
void ResetUidCache();
