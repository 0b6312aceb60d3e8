// A procedure and the transaction of the program that calls it: a lock
// the caller holds fails the procedure's statement in time for the lock's
// error to be the answer, never "the call ran out of time"; and the
// embedded database keeps a write-ahead log, so that a reader never holds
// back a writer's commit.
#include <sql.h>
#include <sqlext.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "dbclient/cliconnect.h"
#include "dbclient/clidiag.h"
#include "dbclient/executesql.h"
#include "dbclient/sqlcodes.h"
#include "dbclient/tq5sqleproc.h"
#include "tests/dbclient/procserver_fixture.h"

namespace {

// Adds 1 to the value of the row k of the table items.
constexpr const char* kBumpSource = R"(Sub Bump(k As Long, ind() As Integer, sqlca As SqlcaRecord)
  EXEC SQL UPDATE items SET v = v + 1 WHERE k = :k;
End Sub
)";

class CallerLockTest : public ProcedureServerTest {
protected:
  virtual const char* Database() { return "locks"; }

  void Execute(const std::string& statement) {
    int16_t result = 0;
    ASSERT_EQ(ExecuteSQL(statement.c_str(), &result, Database()), nullptr) << statement << CliDiagnosticBuffer();
  }

  // Calls Bump for the row k.
  sqlca CallBump(int32_t k) {
    alignas(sqlda) char bytes[SqldaSize(1)] = {};
    sqlda* area = reinterpret_cast<sqlda*>(bytes);
    std::memcpy(area->sqldaid, "SQLDA   ", 8);
    area->sqln = area->sqld = 1;
    area->sqlvar[0] = sqlvar{kSqlTypeInteger, 4, reinterpret_cast<char*>(&k), nullptr, {}};
    sqlca ca{};
    sqleproc_api((procs_ + "/bump/bump!Bump").c_str(), nullptr, area, area, &ca);
    return ca;
  }

  // A connection of the test's own, standing for the caller, holds the
  // row 1 changed and not committed while Bump is called for it, with the
  // server's call time 4 seconds and the workers' TQ5DBWAIT its default
  // (30 s, longer than the call may run).
  void RunLockOfTheCaller() {
    Execute("DROP TABLE IF EXISTS items");
    Execute("CREATE TABLE items (k INTEGER PRIMARY KEY, v INTEGER)");
    Execute("INSERT INTO items (k, v) VALUES (1, 0)");
    unsetenv("TQ5DBWAIT");
    StartBuildingServer(Database(), "call_timeout = 4\n");
    BuildThroughServer("bump", "Bump", kBumpSource, Database());
    SQLHENV environment = nullptr;
    SQLHDBC caller = nullptr;
    ASSERT_EQ(ConnectDatabase(&environment, &caller, Database()), nullptr) << CliDiagnosticBuffer();
    SQLSetConnectAttr(caller, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    EXPECT_NE(QueryText(caller, "UPDATE items SET v = 10 WHERE k = 1"), "<error>");
    sqlca ca = CallBump(1);
    EXPECT_EQ(ca.sqlcode, kSqlcodeDatabaseBusy) << std::string(ca.sqlerrmc, strnlen(ca.sqlerrmc, 70));
    EXPECT_EQ(std::string(ca.sqlstate, 5), "57033");
    SQLEndTran(SQL_HANDLE_DBC, caller, SQL_ROLLBACK);
    DisconnectDatabase(environment, caller);
    // Nothing of the procedure's was committed, and once the caller's lock
    // is gone the same call goes through on the same worker.
    EXPECT_EQ(QueryOnce(Database(), "SELECT v FROM items WHERE k = 1"), "0");
    EXPECT_EQ(CallBump(1).sqlcode, 0);
    EXPECT_EQ(QueryOnce(Database(), "SELECT v FROM items WHERE k = 1"), "1");
  }
};

TEST_F(CallerLockTest, ALockOfTheCallerIsTheAnswerBeforeTheCallRunsOutOfTime) { RunLockOfTheCaller(); }

class CallerLockPostgresTest : public CallerLockTest {
protected:
  void SetUp() override {
    std::string port;
    cluster_ = PostgresClusterDirectory(&port);
    if (cluster_.empty()) GTEST_SKIP() << "no PostgreSQL server";
    CallerLockTest::SetUp();
    AddDataSource("tq5pg", PostgresDataSource(cluster_, port, kClusterAdministrator));
  }
  const char* Database() override { return "tq5pg"; }
  std::string cluster_;
};

TEST_F(CallerLockPostgresTest, ALockOfTheCallerIsTheAnswerBeforeTheCallRunsOutOfTime) { RunLockOfTheCaller(); }

// The embedded database's journal mode, as a connection of the test's own
// reads it.
std::string JournalMode(const char* database) { return QueryOnce(database, "PRAGMA journal_mode"); }

// A connection of the SQLite driver's own to a file of the test's
// directory, made without this system's connect (which switches the
// file's journal).
class PlainConnection {
public:
  explicit PlainConnection(const std::string& file) {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment_);
    SQLSetEnvAttr(environment_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, environment_, &handle_);
    std::string text = "DRIVER=SQLite3;Database=" + file + ";";
    connected_ = SQL_SUCCEEDED(SQLDriverConnect(handle_, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                                                nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
  }
  ~PlainConnection() {
    Close();
    SQLFreeHandle(SQL_HANDLE_DBC, handle_);
    SQLFreeHandle(SQL_HANDLE_ENV, environment_);
  }
  PlainConnection(const PlainConnection&) = delete;
  PlainConnection& operator=(const PlainConnection&) = delete;

  bool Connected() const { return connected_; }
  std::string Query(const std::string& query) { return QueryText(handle_, query); }
  void Close() {
    if (connected_) SQLDisconnect(handle_);
    connected_ = false;
  }

private:
  SQLHENV environment_ = nullptr;
  SQLHDBC handle_ = nullptr;
  bool connected_ = false;
};

class EmbeddedLogTest : public DatabaseDirectoryTest {};

// A database this system creates has the log; one made elsewhere in the
// older journal switches at its first connect here.
TEST_F(EmbeddedLogTest, AnEmbeddedDatabaseKeepsAWriteAheadLog) {
  EXPECT_EQ(JournalMode("made"), "wal");
  PlainConnection plain(directory_ + "/older.db");
  ASSERT_TRUE(plain.Connected());
  EXPECT_NE(plain.Query("CREATE TABLE t (v INTEGER)"), "<error>");
  EXPECT_EQ(plain.Query("PRAGMA journal_mode"), "delete");
  plain.Close();
  EXPECT_EQ(JournalMode("older"), "wal");
}

// A file that cannot switch (here another connection reads it while it is
// first opened) keeps its journal and works, and switches at a later
// connect that has it to itself.
TEST_F(EmbeddedLogTest, AFileThatCannotSwitchKeepsWorking) {
  ASSERT_EQ(JournalMode("other"), "wal");  // the client's schema, made
  PlainConnection reader(directory_ + "/held.db");
  ASSERT_TRUE(reader.Connected());
  EXPECT_NE(reader.Query("CREATE TABLE t (v INTEGER)"), "<error>");
  EXPECT_NE(reader.Query("BEGIN"), "<error>");
  EXPECT_EQ(reader.Query("SELECT COUNT(*) FROM t"), "0");
  EXPECT_EQ(JournalMode("held"), "delete");
  reader.Query("COMMIT");
  int16_t result = 0;
  EXPECT_EQ(ExecuteSQL("INSERT INTO t (v) VALUES (1)", &result, "held"), nullptr) << CliDiagnosticBuffer();
  reader.Close();
  EXPECT_EQ(JournalMode("held"), "wal");
}

}  // namespace
