// A run on the embedded database whose transaction began with a read,
// while another connection commits: SQLite refuses the run's later write
// as busy at once (its picture of the database is older than the commit).
// A transaction that has changed nothing and has no cursor open starts
// afresh and the write goes through; one that has changed something, or
// reads through a cursor, keeps the busy error and what it holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "dbclient/cliconnect.h"
#include "dbclient/executesql.h"
#include "dbclient/sqlcodes.h"
#include "dbclient/sqlrun.h"
#include "tests/dbclient/dbfixture.h"
#include "tests/dbclient/embedded_module.h"

namespace {

constexpr const char* kDatabase = "snapshot";

// The run's program, with the table tally (who, n), and a second connection
// of the test's own that writes while the run's transaction is open. No
// statement waits for a lock (TQ5DBWAIT 0): what must wait would fail.
class StaleSnapshotTest : public DatabaseDirectoryTest {
protected:
  void SetUp() override {
    DatabaseDirectoryTest::SetUp();
    setenv("TQ5DBWAIT", "0", 1);
    Other("CREATE TABLE tally (who CHAR(20), n INTEGER)");
    m_.Declare("n", kSqlTypeInteger, 4, &n_);
    m_.Declare("count", kSqlTypeInteger, 4, &count_);
    ASSERT_EQ(m_.Begin("SNAP", kDatabase), 0);
  }
  void TearDown() override {
    unsetenv("TQ5DBWAIT");
    DatabaseDirectoryTest::TearDown();
  }

  // A statement of the other connection, committed at once.
  void Other(const std::string& statement) {
    int16_t result = 0;
    ASSERT_EQ(ExecuteSQL(statement.c_str(), &result, kDatabase), nullptr) << statement << CliDiagnosticBuffer();
  }

  // What a query reads on a connection of its own (what is committed).
  std::string Query(const std::string& query) { return QueryOnce(kDatabase, query); }
  std::string Count(const std::string& where) { return Query("SELECT COUNT(*) FROM tally WHERE " + where); }

  int32_t Run(const EmbeddedModule::Statement& statement) {
    m_.Run(statement);
    return m_.ca.sqlcode;
  }

  std::string Message() const { return std::string(m_.ca.sqlerrmc, sizeof m_.ca.sqlerrmc); }

  EmbeddedModule m_;
  int32_t n_ = 0, count_ = 0;
};

// The shapes a procedure's transaction begins with before its INSERT: a
// read, a CREATE ... IF NOT EXISTS of the table there.
TEST_F(StaleSnapshotTest, AWriteAfterAnotherConnectionsCommitGoesThroughWhenNothingIsChangedYet) {
  const std::vector<std::string> beginnings = {"SELECT COUNT(*) INTO :count FROM tally",
                                               "CREATE TABLE IF NOT EXISTS tally (who CHAR(20), n INTEGER)"};
  std::vector<EmbeddedModule::Statement> firsts;
  for (const std::string& text : beginnings) firsts.push_back(m_.Compile(text));
  const auto insert = m_.Compile("INSERT INTO tally (who, n) VALUES ('run', :n)");
  ASSERT_EQ(m_.End(true), 0);
  for (size_t i = 0; i < firsts.size(); ++i) {
    SCOPED_TRACE(beginnings[i]);
    n_ = static_cast<int32_t>(i);
    SqlRunBegin(kDatabase);
    EXPECT_EQ(Run(firsts[i]), 0) << Message();
    Other("INSERT INTO tally (who, n) VALUES ('other', " + std::to_string(i) + ")");
    EXPECT_EQ(Run(insert), 0) << Message();
    EXPECT_EQ(SqlRunEnd(true, nullptr), 0);
    EXPECT_EQ(Count("who = 'run' AND n = " + std::to_string(i)), "1");
    EXPECT_EQ(Count("who = 'other' AND n = " + std::to_string(i)), "1");
  }
}

// A cursor open in the transaction would close with it: the write keeps
// the busy error, and the cursor reads on.
TEST_F(StaleSnapshotTest, AWriteWithACursorOpenKeepsTheBusyError) {
  Other("INSERT INTO tally (who, n) VALUES ('old', 1)");
  Other("INSERT INTO tally (who, n) VALUES ('old', 2)");
  m_.Compile("DECLARE rows CURSOR FOR SELECT n FROM tally ORDER BY n");
  const auto open = m_.Compile("OPEN rows");
  const auto fetch = m_.Compile("FETCH rows INTO :count");
  const auto insert = m_.Compile("INSERT INTO tally (who, n) VALUES ('run', :n)");
  ASSERT_EQ(m_.End(true), 0);
  SqlRunBegin(kDatabase);
  ASSERT_EQ(Run(open), 0) << Message();
  ASSERT_EQ(Run(fetch), 0) << Message();
  EXPECT_EQ(count_, 1);
  Other("INSERT INTO tally (who, n) VALUES ('other', 3)");
  EXPECT_EQ(Run(insert), kSqlcodeDatabaseBusy) << Message();
  EXPECT_EQ(Run(fetch), 0) << Message();
  EXPECT_EQ(count_, 2);
  SqlRunEnd(false, nullptr);
}

// A transaction that has changed something keeps it: its write that meets
// a lock (here one on the client's own attached database, which another
// connection holds) fails as busy, and is not run again in a new
// transaction without the change. A change of rows and a CREATE ... IF NOT
// EXISTS that made its table are both changes.
TEST_F(StaleSnapshotTest, AWriteOfATransactionThatChangedSomethingKeepsTheBusyErrorAndTheChange) {
  Other("CREATE TABLE tq5cli.side (n INTEGER)");
  const std::vector<std::pair<std::string, std::string>> changes = {
      {"INSERT INTO tally (who, n) VALUES ('run', :n)", "SELECT COUNT(*) FROM tally WHERE who = 'run'"},
      {"CREATE TABLE IF NOT EXISTS made (n INTEGER)", "SELECT COUNT(*) FROM sqlite_master WHERE name = 'made'"}};
  std::vector<EmbeddedModule::Statement> statements;
  for (const auto& change : changes) statements.push_back(m_.Compile(change.first));
  const auto side = m_.Compile("INSERT INTO tq5cli.side (n) VALUES (:n)");
  ASSERT_EQ(m_.End(true), 0);
  for (size_t i = 0; i < changes.size(); ++i) {
    SCOPED_TRACE(changes[i].first);
    SQLHENV environment = nullptr;
    SQLHDBC holder = nullptr;
    ASSERT_EQ(ConnectDatabase(&environment, &holder, kDatabase), nullptr) << CliDiagnosticBuffer();
    SQLSetConnectAttr(holder, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    SqlRunBegin(kDatabase);
    ASSERT_EQ(Run(statements[i]), 0) << Message();
    EXPECT_NE(QueryText(holder, "INSERT INTO tq5cli.side (n) VALUES (1)"), "<error>");
    EXPECT_EQ(Run(side), kSqlcodeDatabaseBusy) << Message();
    SQLEndTran(SQL_HANDLE_DBC, holder, SQL_ROLLBACK);
    DisconnectDatabase(environment, holder);
    EXPECT_EQ(SqlRunEnd(true, nullptr), 0);
    EXPECT_EQ(Query(changes[i].second), "1") << changes[i].second;
  }
}

}  // namespace
