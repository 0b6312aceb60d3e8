// The database client against a PostgreSQL server that the test set-up
// starts (pg_cluster.sh, TQ5_PG_DIR names its directory); without one the
// tests skip.
#include <sql.h>
#include <sqlext.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dbclient/cliconnect.h"
#include "dbclient/clidiag.h"
#include "dbclient/executesql.h"
#include "dbclient/sqlcodes.h"
#include "dbclient/uidcache.h"
#include "tests/dbclient/postgres_fixture.h"
#include "tests/dbclient/sqlservices_scenario.h"

namespace {

using PostgresTest = PostgresServerTest;

// The fixture supplies the server and its data sources. The two queries read the server's own
// catalog, so they see what the connect really created and not what the client believes it
// created.
TEST_F(PostgresTest, ConnectMakesTheClientSchemaAndDisconnectFreesIt) {
  SQLHENV environment = nullptr;
  SQLHDBC connection = nullptr;
  ASSERT_EQ(ConnectDatabase(&environment, &connection, "tq5pg"), nullptr) << CliDiagnosticBuffer();
  EXPECT_EQ(QueryText(connection,
                      "SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = 'tq5cli' "
                      "AND table_name = 'procedures'"),
            "14");
  // The count alone would still pass with the columns in another order. The position check pins
  // the sixth one, so a column inserted ahead of it or a swap fails here.
  EXPECT_EQ(QueryText(connection,
                      "SELECT column_name FROM information_schema.columns WHERE table_schema = "
                      "'tq5cli' AND table_name = 'procedures' AND ordinal_position = 6"),
            "proc_location");
  EXPECT_EQ(DisconnectDatabase(environment, connection), nullptr);
}

// The rollback has to undo the whole open transaction, including the row that went in
// successfully, and still leave the caller's connection usable for the queries that follow.
TEST_F(PostgresTest, AFailingStatementRollsBackAndTheCallersHandlesSurvive) {
  SQLHENV environment = nullptr;
  SQLHDBC connection = nullptr;
  ASSERT_EQ(ConnectDatabase(&environment, &connection, "tq5pg"), nullptr) << CliDiagnosticBuffer();
  int16_t result = 99;
  ASSERT_EQ(ExecuteSQL("DROP TABLE IF EXISTS rb", &result, "tq5pg"), nullptr) << CliDiagnosticBuffer();
  ASSERT_EQ(ExecuteSQL("CREATE TABLE rb (v INTEGER)", &result, "tq5pg"), nullptr);
  // With autocommit left on, the first insert would be committed at once and the count below would
  // be 1, not 0. Only an open transaction gives the rollback something to undo.
  SQLSetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0);
  ASSERT_EQ(ExecuteSQLwithHandle("INSERT INTO rb VALUES (1)", &result, nullptr, environment, connection),
            nullptr);
  StdoutCapture output;
  char* failure = ExecuteSQLwithHandle("INSERT INTO no_such_table VALUES (1)", &result, nullptr,
                                       environment, connection);
  std::string printed = output.Text();
  ASSERT_NE(failure, nullptr);
  EXPECT_EQ(result, -1);
  // 42P01 is PostgreSQL's state for an undefined table, so the failure printed is the intended one
  // and not, say, a lost connection.
  EXPECT_NE(printed.find("SQLSTATE: 42P01"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Rollback Successful, Exiting application"), std::string::npos);
  // This runs on the same handle as the failed statement. It proves both that the handle still
  // works and that the row with value 1 is gone.
  EXPECT_EQ(QueryText(connection, "SELECT COUNT(*) FROM rb"), "0");
  // With autocommit off, even the SELECT above opened a transaction. ODBC refuses to disconnect
  // while one is open, so it is ended first.
  SQLEndTran(SQL_HANDLE_DBC, connection, SQL_COMMIT);
  EXPECT_EQ(DisconnectDatabase(environment, connection), nullptr);
  // On its own connection the failure gives -1 too, and the next call works.
  StdoutCapture again;
  EXPECT_NE(ExecuteSQL("SELECT * FROM no_such_table", &result, "tq5pg"), nullptr);
  again.Text();
  EXPECT_EQ(result, -1);
  EXPECT_EQ(ExecuteSQL("INSERT INTO rb VALUES (2)", &result, "tq5pg"), nullptr);
}

TEST_F(PostgresTest, AProgramsEmbeddedSqlPrecompilesAndRunsOnTheServer) {
  RunItemsScenario("tq5pg", directory_);
  // The package belongs to the user the precompiler connected as.
  SQLHENV environment = nullptr;
  SQLHDBC connection = nullptr;
  ASSERT_EQ(ConnectDatabase(&environment, &connection, "tq5pg"), nullptr);
  EXPECT_EQ(QueryText(connection, "SELECT pkgschema FROM tq5cli.packages WHERE pkgname = 'ITEMS'"), "tq5admin");
  EXPECT_EQ(DisconnectDatabase(environment, connection), nullptr);
}

// Storing a package writes to the client's tables as the connected user. Alice therefore needs the
// grant first, given here over the other data source.
TEST_F(PostgresTest, ThePrecompilerConnectsWithTheUsersOwnCredentials) {
  int16_t result = 0;
  ASSERT_EQ(ExecuteSQL("GRANT INSERT, DELETE ON tq5cli.packages, tq5cli.sections TO alice", &result, "tq5pg"),
            nullptr)
      << CliDiagnosticBuffer();
  // The cache is switched on before the credentials are verified. Later connects name only the
  // data source, so the user and password have to come from here.
  ASSERT_EQ(InitUID(1), nullptr);
  ASSERT_EQ(VerifyUID("tq5pgalice", "alice", "alicepw", 0), nullptr) << CliDiagnosticBuffer();
  ASSERT_EQ(TermUID(0), nullptr);
  // COUNT(*) cannot return -1, so the 1 expected later can only come from the fetch into this
  // variable.
  int32_t count = -1;
  EmbeddedModule m;
  m.Declare("n", kSqlTypeInteger, 4, &count);
  ASSERT_EQ(m.Begin("MINE", "tq5pgalice"), 0) << m.ca.sqlerrmc;
  // CURRENT_USER is evaluated by the server, so the count covers only packages stored under the
  // connected user. It is 1 as long as alice owns no package besides MINE.
  EmbeddedModule::Statement query = m.Compile("SELECT COUNT(*) INTO :n FROM tq5cli.packages WHERE pkgschema = CURRENT_USER");
  ASSERT_EQ(m.End(true), 0) << m.ca.sqlerrmc;
  SqlRunBegin("tq5pgalice");
  EXPECT_EQ(m.Run(query), "");
  EXPECT_EQ(m.ca.sqlcode, 0) << m.ca.sqlerrmc;
  EXPECT_EQ(count, 1);  // the package is alice's own
  EXPECT_EQ(SqlRunEnd(true, nullptr), 0);
  // Without credentials of its own the precompiler does not connect.
  ASSERT_EQ(InitUID(0), nullptr);
  ASSERT_EQ(TermUID(2), nullptr);
  StdoutCapture refused;
  EXPECT_EQ(m.Begin("MINE", "tq5pgalice"), kSqlcodeNoConnection);
  refused.Text();
}

TEST_F(PostgresTest, TheUserIdCacheConnectsWithVerifiedCredentials) {
  ASSERT_EQ(InitUID(1), nullptr);
  StdoutCapture output;
  // A wrong password must be refused, and the refusal must not keep the right one from being
  // accepted just after.
  EXPECT_NE(VerifyUID("tq5pgalice", "alice", "wrong", 0), nullptr);
  output.Text();
  ASSERT_EQ(VerifyUID("tq5pgalice", "alice", "alicepw", 0), nullptr) << CliDiagnosticBuffer();
  ASSERT_EQ(TermUID(0), nullptr);
  SQLHENV environment = nullptr;
  SQLHDBC connection = nullptr;
  ASSERT_EQ(ConnectDatabase(&environment, &connection, "tq5pgalice"), nullptr) << CliDiagnosticBuffer();
  // The connect was given no user name, so the server answering "alice" shows that the cached
  // credentials were used.
  EXPECT_EQ(QueryText(connection, "SELECT current_user"), "alice");
  EXPECT_EQ(DisconnectDatabase(environment, connection), nullptr);
  // With the cache off the connect has no credentials, and fails.
  ASSERT_EQ(InitUID(0), nullptr);
  ASSERT_EQ(TermUID(2), nullptr);
  StdoutCapture refused;
  EXPECT_NE(ConnectDatabase(&environment, &connection, "tq5pgalice"), nullptr);
  refused.Text();
}

TEST_F(PostgresTest, ProcedureCallsRunAgainstTheCallersDatabase) {
  int16_t result = 0;
  ASSERT_EQ(ExecuteSQL("DROP TABLE IF EXISTS calls", &result, "tq5pg"), nullptr) << CliDiagnosticBuffer();
  ASSERT_EQ(ExecuteSQL("CREATE TABLE calls (v VARCHAR(20))", &result, "tq5pg"), nullptr);
  StartServer();
  SetProcedureCallDatabase("tq5pg");
  Answer answer = Call(probe_, "sql:INSERT INTO calls VALUES ('direct')");
  ASSERT_EQ(answer.code, 0);
  EXPECT_EQ(answer.text, "ok");
  // The command names the probe itself, so the procedure makes a second call from inside the
  // first.
  EXPECT_EQ(Call(probe_, "nested:" + probe_).code, 0);
  EXPECT_EQ(Call(probe_, "crash").code, kSqlcodeProcedureAbended);
  // The call before this one ended its worker, so this insert shows that database work goes on
  // after a crash.
  EXPECT_EQ(Call(probe_, "sql:INSERT INTO calls VALUES ('after')").text, "ok");
  SQLHENV environment = nullptr;
  SQLHDBC connection = nullptr;
  ASSERT_EQ(ConnectDatabase(&environment, &connection, "tq5pg"), nullptr);
  // The aggregate sorts by value, not by time of insertion: "after" precedes "direct" although it
  // was inserted last.
  EXPECT_EQ(QueryText(connection, "SELECT string_agg(v, ',' ORDER BY v) FROM calls"), "after,direct");
  EXPECT_EQ(DisconnectDatabase(environment, connection), nullptr);
}

TEST_F(PostgresTest, AnEmbeddedCallRunsTheProcedureWithItsArgumentsBothWays) {
  RunEmbeddedCallScenario("tq5pg");
}

TEST_F(PostgresTest, ACallerTheServerDoesNotAcceptIsRefused) {
  // Only "nobody" is configured as a caller, so the test expects to run under another user.
  StartServer("user = nobody\n");
  SetProcedureCallDatabase("tq5pg");
  EXPECT_EQ(Call(probe_, "sql:SELECT 1").code, kSqlcodeCallerRefused);
}

// A connect the server refuses (a data source without credentials) is
// told with its database and no rollback, and leaves the connections
// opened before it to disconnect.
TEST_F(PostgresTest, ARefusedConnectIsToldAndLeavesTheOthersToDisconnect) {
  SQLHENV environment = nullptr;
  SQLHDBC connection = nullptr;
  ASSERT_EQ(ConnectDatabase(&environment, &connection, "tq5pg"), nullptr) << CliDiagnosticBuffer();
  // The refused connect gets handles of its own, so the good pair stays intact for the disconnect
  // at the end.
  SQLHENV refusedEnvironment = nullptr;
  SQLHDBC refusedConnection = nullptr;
  StdoutCapture output;
  EXPECT_NE(ConnectDatabase(&refusedEnvironment, &refusedConnection, "tq5pgalice"), nullptr);
  std::string printed = output.Text();
  // Only the class is matched: 08 covers the connection errors, such as 08001 and 08006, whichever
  // the driver reports.
  EXPECT_NE(printed.find("SQLSTATE: 08"), std::string::npos) << printed;
  EXPECT_NE(printed.find("No connection to the database \"tq5pgalice\""), std::string::npos) << printed;
  // Leaving out the first letter catches both "Rollback" and "rollback".
  EXPECT_EQ(printed.find("ollback"), std::string::npos) << printed;
  EXPECT_EQ(DisconnectDatabase(environment, connection), nullptr) << CliDiagnosticBuffer();
}

// NaN and the infinities of the server's DOUBLE PRECISION are no number a
// Double holds: -302 (22003), the variable keeping its value.
TEST_F(PostgresTest, NaNAndInfinityDoNotEnterADouble) {
  // 1.5 has an exact binary form, so the checks below can compare for equality. The same variable
  // serves all three statements and must survive each.
  double value = 1.5;
  EmbeddedModule m;
  m.Declare("d", kSqlTypeFloat, 8, &value);
  ASSERT_EQ(m.Begin("NANS", "tq5pg"), 0) << m.ca.sqlerrmc;
  std::vector<EmbeddedModule::Statement> statements;
  for (const char* number : {"NaN", "Infinity", "-Infinity"})
    statements.push_back(m.Compile(std::string("SELECT CAST('") + number + "' AS DOUBLE PRECISION) INTO :d"));
  ASSERT_EQ(m.End(true), 0) << m.ca.sqlerrmc;
  SqlRunBegin("tq5pg");
  for (const EmbeddedModule::Statement& statement : statements) {
    m.Run(statement);
    EXPECT_EQ(m.ca.sqlcode, kSqlcodeDataException) << statement.text;
    // The state is five characters without a terminator, so the length is given explicitly.
    EXPECT_EQ(std::string(m.ca.sqlstate, 5), "22003") << statement.text;
    EXPECT_EQ(value, 1.5) << statement.text;
  }
  SqlRunEnd(true, nullptr);
}

// A foreign key that refuses a row is its own code, not a duplicate key.
TEST_F(PostgresTest, AForeignKeyViolationHasItsOwnCode) {
  int16_t result = 0;
  // Both tables go in one statement because PostgreSQL refuses to drop the parent alone while the
  // child still refers to it.
  ASSERT_EQ(ExecuteSQL("DROP TABLE IF EXISTS fk_child, fk_parent", &result, "tq5pg"), nullptr)
      << CliDiagnosticBuffer();
  ASSERT_EQ(ExecuteSQL("CREATE TABLE fk_parent (k INTEGER PRIMARY KEY)", &result, "tq5pg"), nullptr);
  ASSERT_EQ(ExecuteSQL("CREATE TABLE fk_child (k INTEGER REFERENCES fk_parent (k))", &result, "tq5pg"), nullptr);
  // The parent table stays empty, so 9, like any other key, has no match. The constraint is not
  // deferred, so the insert itself fails and not a later commit.
  int32_t key = 9;
  EmbeddedModule m;
  m.Declare("k", kSqlTypeInteger, 4, &key);
  ASSERT_EQ(m.Begin("FKEYS", "tq5pg"), 0) << m.ca.sqlerrmc;
  EmbeddedModule::Statement insert = m.Compile("INSERT INTO fk_child (k) VALUES (:k)");
  ASSERT_EQ(m.End(true), 0) << m.ca.sqlerrmc;
  SqlRunBegin("tq5pg");
  m.Run(insert);
  EXPECT_EQ(m.ca.sqlcode, kSqlcodeForeignKey) << std::string(m.ca.sqlerrmc, m.ca.sqlerrml);
  // 23503 is the foreign key state; a duplicate key would be 23505.
  EXPECT_EQ(std::string(m.ca.sqlstate, 5), "23503");
  SqlRunEnd(false, nullptr);
}

// A package store that another connection holds locked past the wait
// (TQ5DBWAIT, one second here) ends the precompile with the busy error.
TEST_F(PostgresTest, APackageStoreLockedPastTheWaitIsBusy) {
  SQLHENV environment = nullptr;
  SQLHDBC connection = nullptr;
  ASSERT_EQ(ConnectDatabase(&environment, &connection, "tq5pg"), nullptr) << CliDiagnosticBuffer();
  // PostgreSQL holds a table lock until its transaction ends and rejects LOCK TABLE outside one,
  // so autocommit must be off.
  SQLSetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
  // EXCLUSIVE mode still lets plain reads through but blocks writers, so the precompile can read
  // the table and waits once it has to write.
  ASSERT_NE(QueryText(connection, "LOCK TABLE tq5cli.packages IN EXCLUSIVE MODE"), "<error>");
  setenv("TQ5DBWAIT", "1", 1);
  int32_t count = 0;
  EmbeddedModule m;
  m.Declare("n", kSqlTypeInteger, 4, &count);
  // Which step meets the lock is left open. If Begin gets through, the module is completed so that
  // End can meet it, and either way the code is read from m.ca.
  int32_t begun = m.Begin("LOCKED", "tq5pg");
  if (begun == 0) {
    m.Compile("SELECT COUNT(*) INTO :n FROM tq5cli.packages");
    m.End(true);
  }
  // The setting and the lock are undone before the checks, so a failed expectation leaves neither
  // behind for later tests.
  unsetenv("TQ5DBWAIT");
  SQLEndTran(SQL_HANDLE_DBC, connection, SQL_ROLLBACK);
  DisconnectDatabase(environment, connection);
  EXPECT_EQ(m.ca.sqlcode, kSqlcodeDatabaseBusy) << std::string(m.ca.sqlerrmc, m.ca.sqlerrml);
  EXPECT_EQ(std::string(m.ca.sqlstate, 5), "57033");
}

}  // namespace
