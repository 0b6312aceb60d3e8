// A procedure and the transaction of the program that calls it: a lock
// the caller holds fails the procedure's statement in time for the lock's
// error to be the answer, never "the call ran out of time"; and the
// embedded database keeps a write-ahead log, so that a reader never holds
// back a writer's commit.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "dbclient/cliconnect.h"
#include "dbclient/clidiag.h"
#include "dbclient/executesql.h"
#include "dbclient/sqlcodes.h"
#include "dbclient/sqleproc.h"
#include "tests/builder/program_run.h"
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

  // Starts the server as a builder's, with the configuration's extra
  // lines, and builds Bump as the library bump in the calls' database.
  void StartAndBuild(const std::string& extra) {
    setenv("SPSERVER", SERVER_DIRECTORY, 1);
    StartServer(std::string("builder = ") + getpwuid(geteuid())->pw_name + "\nbuild_root = " + procs_ +
                "\nprocedure_dir = " SERVER_DIRECTORY "/function\n" + kBasicEnvironment + extra);
    SetProcedureCallDatabase(Database());
    const std::string target = procs_ + "/bump";
    std::filesystem::create_directories(target);
    std::filesystem::copy_file(SERVER_DIRECTORY "/INCLUDE/SQLCA.BAS", target + "/sqlca.bas");
    std::ofstream(target + "/bump.bas") << kBumpSource;
    std::ofstream(directory_ + "/dorvik.in");
    ProgramOutcome built = RunProgramIn(target, DORVIK_PROGRAM, "Dorvik",
                                        {"bump", "Bump", target, Database(), "sqlca.bas|bump.bas", "0", "0", "0"},
                                        {}, directory_ + "/dorvik.in", directory_ + "/dorvik.out");
    ASSERT_EQ(built.status, 0) << built.output << ServerLog();
  }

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
    StartAndBuild("call_timeout = 4\n");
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
    EXPECT_EQ(Query("SELECT v FROM items WHERE k = 1"), "0");
    EXPECT_EQ(CallBump(1).sqlcode, 0);
    EXPECT_EQ(Query("SELECT v FROM items WHERE k = 1"), "1");
  }

  std::string Query(const std::string& query) {
    SQLHENV environment = nullptr;
    SQLHDBC connection = nullptr;
    if (ConnectDatabase(&environment, &connection, Database()) != nullptr) return "<no connection>";
    std::string answer = QueryText(connection, query);
    DisconnectDatabase(environment, connection);
    return answer;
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
    AddDataSource("tq5pg", "Driver=PostgreSQL Unicode\nServername=" + cluster_ + "\nPort=" + port +
                               "\nDatabase=tq5test\nUsername=tq5admin\n");
  }
  const char* Database() override { return "tq5pg"; }
  std::string cluster_;
};

TEST_F(CallerLockPostgresTest, ALockOfTheCallerIsTheAnswerBeforeTheCallRunsOutOfTime) { RunLockOfTheCaller(); }

// The embedded database's journal mode, as a connection of the test's own
// reads it.
std::string JournalMode(const char* database) {
  SQLHENV environment = nullptr;
  SQLHDBC connection = nullptr;
  if (ConnectDatabase(&environment, &connection, database) != nullptr) return "<no connection>";
  std::string mode = QueryText(connection, "PRAGMA journal_mode");
  DisconnectDatabase(environment, connection);
  return mode;
}

class EmbeddedLogTest : public DatabaseDirectoryTest {};

// A database this system creates has the log; one made elsewhere in the
// older journal switches at its first connect here.
TEST_F(EmbeddedLogTest, AnEmbeddedDatabaseKeepsAWriteAheadLog) {
  EXPECT_EQ(JournalMode("made"), "wal");
  SQLHENV environment = nullptr;
  SQLHDBC plain = nullptr;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
  SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, environment, &plain);
  std::string text = "DRIVER=SQLite3;Database=" + directory_ + "/older.db;";
  ASSERT_TRUE(SQL_SUCCEEDED(SQLDriverConnect(plain, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                                             nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)));
  EXPECT_NE(QueryText(plain, "CREATE TABLE t (v INTEGER)"), "<error>");
  EXPECT_EQ(QueryText(plain, "PRAGMA journal_mode"), "delete");
  SQLDisconnect(plain);
  EXPECT_EQ(JournalMode("older"), "wal");
  SQLFreeHandle(SQL_HANDLE_DBC, plain);
  SQLFreeHandle(SQL_HANDLE_ENV, environment);
}

// A file that cannot switch (here another connection reads it while it is
// first opened) keeps its journal and works, and switches at a later
// connect that has it to itself.
TEST_F(EmbeddedLogTest, AFileThatCannotSwitchKeepsWorking) {
  ASSERT_EQ(JournalMode("other"), "wal");  // the client's schema, made
  SQLHENV environment = nullptr;
  SQLHDBC reader = nullptr;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
  SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, environment, &reader);
  std::string text = "DRIVER=SQLite3;Database=" + directory_ + "/held.db;";
  ASSERT_TRUE(SQL_SUCCEEDED(SQLDriverConnect(reader, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                                             nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)));
  EXPECT_NE(QueryText(reader, "CREATE TABLE t (v INTEGER)"), "<error>");
  EXPECT_NE(QueryText(reader, "BEGIN"), "<error>");
  EXPECT_EQ(QueryText(reader, "SELECT COUNT(*) FROM t"), "0");
  EXPECT_EQ(JournalMode("held"), "delete");
  QueryText(reader, "COMMIT");
  int16_t result = 0;
  EXPECT_EQ(ExecuteSQL("INSERT INTO t (v) VALUES (1)", &result, "held"), nullptr) << CliDiagnosticBuffer();
  SQLDisconnect(reader);
  SQLFreeHandle(SQL_HANDLE_DBC, reader);
  SQLFreeHandle(SQL_HANDLE_ENV, environment);
  EXPECT_EQ(JournalMode("held"), "wal");
}

}  // namespace
