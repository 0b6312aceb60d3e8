/*
 * Tests a cache of database credentials that is filled in two stages. InitUID opens a working
 * list, VerifyUID puts records into it, and TermUID merges it into the persistent list, which is
 * what CachedCredentials searches. The functions share state without passing a handle, so each
 * test depends on this call order and on starting with an empty cache. Calls that can fail return
 * a message, and null means success.
 */
#include <cstring>
#include <string>

#include "dbclient/cliconnect.h"
#include "dbclient/clidiag.h"
#include "dbclient/uidcache.h"
#include "tests/dbclient/dbfixture.h"

namespace {

// Resets the cache on both sides of each test, because a persistent list left behind would change
// how many records the next InitUID allocates.
class UidCacheTest : public DatabaseDirectoryTest {
protected:
  void SetUp() override {
    DatabaseDirectoryTest::SetUp();
    ResetUidCache();
  }
  void TearDown() override {
    ResetUidCache();
    DatabaseDirectoryTest::TearDown();
  }

  // Verifies and records each database with a user id "u<name>".
  void VerifyAll(std::initializer_list<const char*> databases) {
    // A failed ASSERT leaves only this helper; the calling test carries on with the databases
    // recorded so far.
    for (const char* database : databases) {
      std::string user = std::string("u") + database;
      ASSERT_EQ(VerifyUID(database, user.c_str(), "pw", 0), nullptr) << CliDiagnosticBuffer();
    }
  }
};

TEST_F(UidCacheTest, ANullUserIdStoresTheDatabaseWithoutCredentials) {
  ASSERT_EQ(InitUID(2), nullptr);
  ASSERT_EQ(VerifyUID("sample", nullptr, nullptr, 0), nullptr);
  ASSERT_EQ(TermUID(0), nullptr);
  int32_t count = 0;
  const UidRecord* list = PersistentUidList(&count);
  // The count is the list's capacity, not the records in use: a first list gets five more than
  // asked for, so 2 + 5 = 7.
  ASSERT_EQ(count, 7);
  EXPECT_EQ(list[0].inUse, 1);
  EXPECT_STREQ(list[0].database, "sample");
  EXPECT_STREQ(list[0].userId, "");
  const char* userId = nullptr;
  const char* password = nullptr;
  // The record exists, but with an empty user id it supplies no credentials.
  EXPECT_FALSE(CachedCredentials("sample", &userId, &password));
}

TEST_F(UidCacheTest, VerifiedCredentialsServeConnectsWhileTheCacheIsOn) {
  ASSERT_EQ(InitUID(1), nullptr);
  ASSERT_EQ(VerifyUID("sample", "alice", "secret", 0), nullptr) << CliDiagnosticBuffer();
  // Nothing reaches connects before the working list is merged.
  const char* userId = nullptr;
  const char* password = nullptr;
  EXPECT_FALSE(CachedCredentials("sample", &userId, &password));
  ASSERT_EQ(TermUID(0), nullptr);
  ASSERT_TRUE(CachedCredentials("sample", &userId, &password));
  EXPECT_STREQ(userId, "alice");
  EXPECT_STREQ(password, "secret");
  EXPECT_FALSE(CachedCredentials("other", &userId, &password));

  // Mode 2 keeps the records but connects no longer use them until mode 0.
  ASSERT_EQ(InitUID(1), nullptr);
  ASSERT_EQ(TermUID(2), nullptr);
  EXPECT_FALSE(UidCacheEnabled());
  EXPECT_FALSE(CachedCredentials("sample", &userId, &password));
  int32_t count = 0;
  EXPECT_STREQ(PersistentUidList(&count)[0].userId, "alice");
  // Nothing is verified in this round: merging an empty working list with mode 0 turns the cache
  // on again, and alice's record is still there.
  ASSERT_EQ(InitUID(1), nullptr);
  ASSERT_EQ(TermUID(0), nullptr);
  EXPECT_TRUE(CachedCredentials("sample", &userId, &password));
}

TEST_F(UidCacheTest, FieldsAreCutToTheirWidths) {
  ASSERT_EQ(InitUID(1), nullptr);
  // Exactly the width of the database field, so it stays whole, while the user id is cut from 25
  // to 18 characters and the password from 40 to 30.
  std::string database(32, 'd');
  std::string user(25, 'u');
  std::string password(40, 'p');
  ASSERT_EQ(VerifyUID(database.c_str(), user.c_str(), password.c_str(), 0), nullptr)
      << CliDiagnosticBuffer();
  ASSERT_EQ(TermUID(0), nullptr);
  int32_t count = 0;
  const UidRecord* list = PersistentUidList(&count);
  EXPECT_EQ(std::strlen(list[0].database), 32u);
  EXPECT_EQ(std::strlen(list[0].userId), 18u);
  EXPECT_EQ(std::strlen(list[0].password), 30u);
}

// A record holds a name of 32 characters, and that is the limit of every
// database name: a longer one is refused by the cache and by a connect,
// never cut, so that a name always finds its own record again.
TEST_F(UidCacheTest, ADatabaseNameLongerThanARecordHoldsIsRefusedEverywhere) {
  ASSERT_EQ(InitUID(1), nullptr);
  const std::string fits(32, 'd');
  ASSERT_EQ(VerifyUID(fits.c_str(), nullptr, nullptr, 0), nullptr) << CliDiagnosticBuffer();
  // The same full-length name again must find its first record, which the count of one at the end
  // confirms.
  ASSERT_EQ(VerifyUID(fits.c_str(), nullptr, nullptr, 0), nullptr) << CliDiagnosticBuffer();
  for (size_t length : {33u, 36u, 64u}) {
    SCOPED_TRACE(length);
    const std::string name(length, 'n');
    StdoutCapture output;
    char* refused = VerifyUID(name.c_str(), nullptr, nullptr, 0);
    SQLHENV environment = nullptr;
    SQLHDBC connection = nullptr;
    // Connects only if the cache refused the name; otherwise the null check on the first message
    // fails the test.
    char* notConnected = refused ? ConnectDatabase(&environment, &connection, name.c_str()) : nullptr;
    output.Text();
    ASSERT_NE(refused, nullptr);
    EXPECT_NE(std::string(refused).find("at most 32 characters"), std::string::npos) << refused;
    ASSERT_NE(notConnected, nullptr);
    EXPECT_NE(std::string(notConnected).find("at most 32 characters"), std::string::npos) << notConnected;
  }
  ASSERT_EQ(TermUID(0), nullptr);
  int32_t count = 0;
  const UidRecord* list = PersistentUidList(&count);
  int32_t used = 0;
  // inUse is 1 for a taken record, so the sum counts them: neither the repeated name nor the three
  // refused ones may add to it.
  for (int32_t i = 0; i < count; ++i) used += list[i].inUse;
  EXPECT_EQ(used, 1);
}

TEST_F(UidCacheTest, AFullWorkingListIsAnErrorAndOverwritesNothing) {
  ASSERT_EQ(InitUID(0), nullptr);  // a first list: 5 records
  VerifyAll({"a", "b", "c", "d", "e"});
  StdoutCapture output;
  char* failure = VerifyUID("f", "uf", "pw", 0);
  std::string printed = output.Text();
  ASSERT_NE(failure, nullptr);
  EXPECT_NE(std::string(failure).find("full"), std::string::npos) << failure;
  ASSERT_EQ(TermUID(0), nullptr);
  const char* userId = nullptr;
  const char* password = nullptr;
  // The first record is the one to check for an overwrite by the refused sixth.
  ASSERT_TRUE(CachedCredentials("a", &userId, &password));
  EXPECT_STREQ(userId, "ua");
  EXPECT_FALSE(CachedCredentials("f", &userId, &password));
}

TEST_F(UidCacheTest, MergingIntoAFullPersistentListGrowsIt) {
  ASSERT_EQ(InitUID(0), nullptr);
  VerifyAll({"a", "b", "c", "d", "e"});
  ASSERT_EQ(TermUID(0), nullptr);
  ASSERT_EQ(InitUID(3), nullptr);  // a persistent list exists: exactly 3
  VerifyAll({"f", "g", "c"});
  // All three working records are taken by now, so this succeeds only by reusing the record of
  // "c".
  ASSERT_EQ(VerifyUID("c", "newc", "pw2", 2), nullptr);
  ASSERT_EQ(TermUID(0), nullptr);
  int32_t count = 0;
  PersistentUidList(&count);
  EXPECT_EQ(count, 10);  // the larger count (5) + 5
  const char* userId = nullptr;
  const char* password = nullptr;
  // "c" is left out because its user id was replaced; the merge leaves seven databases in the ten
  // records.
  for (const char* database : {"a", "b", "d", "e", "f", "g"}) {
    ASSERT_TRUE(CachedCredentials(database, &userId, &password)) << database;
    EXPECT_EQ(std::string(userId), std::string("u") + database);
  }
  ASSERT_TRUE(CachedCredentials("c", &userId, &password));
  EXPECT_STREQ(userId, "newc");
  EXPECT_STREQ(password, "pw2");
}

TEST_F(UidCacheTest, ANegativeCountIsRefused) {
  StdoutCapture output;
  EXPECT_NE(InitUID(-1), nullptr);
  output.Text();
}

}  // namespace
