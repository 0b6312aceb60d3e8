/*
 * Checks connecting, running statements and reporting errors through the ODBC-based client,
 * against embedded databases in a directory of the test's own. Throughout, a null return means
 * success, and a failure returns a message text. Statements run either on a connection opened for
 * that one call or on handles the caller passes in, and the tests compare what each way commits,
 * rolls back and leaves open. Diagnostics also go to standard output, so expected failures are run
 * under a capture. Unreachable PostgreSQL data sources bring about the state in which the manager
 * counts as down.
 */
#include <sql.h>
#include <sqlext.h>

#include <filesystem>
#include <string>

#include "dbclient/cliconnect.h"
#include "dbclient/clidiag.h"
#include "dbclient/executesql.h"
#include "tests/dbclient/dbfixture.h"

namespace {

using ExecuteSqlTest = DatabaseDirectoryTest;

TEST_F(ExecuteSqlTest, ConnectMakesTheDatabaseAndTheClientSchemaAndDisconnectFreesIt) {
  SQLHENV environment = nullptr;
  SQLHDBC connection = nullptr;
  ASSERT_EQ(ConnectDatabase(&environment, &connection, "sample"), nullptr) << CliDiagnosticBuffer();
  EXPECT_TRUE(std::filesystem::exists(directory_ + "/sample.db"));
  EXPECT_TRUE(std::filesystem::exists(directory_ + "/tq5cli.db"));
  // The procedure catalog has its fourteen columns, in order.
  SQLHSTMT statement = nullptr;
  ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement)));
  ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(statement, (SQLCHAR*)"SELECT * FROM tq5cli.procedures", SQL_NTS)));
  SQLSMALLINT columns = 0;
  SQLNumResultCols(statement, &columns);
  EXPECT_EQ(columns, 14);
  SQLCHAR name[64];
  SQLSMALLINT length = 0;
  // ODBC numbers result columns from 1, so 6 and 14 are the sixth and the last column. Together
  // with the count they catch a column added, dropped or moved across these places.
  SQLColAttribute(statement, 6, SQL_DESC_NAME, name, sizeof name, &length, nullptr);
  EXPECT_STREQ((char*)name, "proc_location");
  SQLColAttribute(statement, 14, SQL_DESC_NAME, name, sizeof name, &length, nullptr);
  EXPECT_STREQ((char*)name, "result_sets");
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  EXPECT_EQ(DisconnectDatabase(environment, connection), nullptr);
}

TEST_F(ExecuteSqlTest, ADatabaseNameThatIsAPathOrChangesTheConnectionIsRefused) {
  // The names cover path separators of both kinds, a leading dot, a blank, and the semicolon and
  // brace that have a meaning in an ODBC connection string.
  for (const char* name : {"../outside", "/tmp/elsewhere", "a/b", "a\\b", ".hidden",
                           "x;Driver=SQLite3", "x}", "two words"}) {
    // The handles start as non-null dummies, so finding them null afterwards proves that the
    // refusal cleared them and that a caller cannot go on with a stale value.
    SQLHENV environment = reinterpret_cast<SQLHENV>(1);
    SQLHDBC connection = reinterpret_cast<SQLHDBC>(1);
    StdoutCapture output;
    char* failure = ConnectDatabase(&environment, &connection, name);
    std::string printed = output.Text();
    ASSERT_NE(failure, nullptr) << name;
    EXPECT_NE(std::string(failure).find("plain name"), std::string::npos) << name;
    EXPECT_NE(printed.find("plain name"), std::string::npos) << name;
    EXPECT_EQ(environment, nullptr);
    EXPECT_EQ(connection, nullptr);
  }
  // Nothing was made outside the database directory, nor inside it.
  EXPECT_FALSE(std::filesystem::exists(directory_ + "/../outside.db"));
  EXPECT_FALSE(std::filesystem::exists("/tmp/elsewhere.db"));
  EXPECT_FALSE(std::filesystem::exists(directory_ + "/a"));
}

TEST_F(ExecuteSqlTest, NoDatabaseNamedAndNoDefaultIsRefused) {
  SQLHENV environment = nullptr;
  SQLHDBC connection = nullptr;
  StdoutCapture output;
  char* failure = ConnectDatabase(&environment, &connection, nullptr);
  output.Text();
  ASSERT_NE(failure, nullptr);
  // The message has to name the variable that would have supplied the database, so the user learns
  // what to set.
  EXPECT_NE(std::string(failure).find("TQ5DBDFT"), std::string::npos);
}

// TQ5DBWAIT outside its range (0 to 3600 seconds, 0 for no wait) refuses
// the connection, saying so, instead of meaning the default wait.
TEST_F(ExecuteSqlTest, ALockWaitOutsideItsRangeRefusesTheConnection) {
  struct Case {
    const char* wait;
    bool refused;
  };
  // Both ends of the range are tried with their neighbours: 0 and 3600 connect, -1 and 3601 do
  // not. "1.5" starts with a valid number, so a parser that stops at the first odd character would
  // wrongly accept it.
  for (Case c : {Case{"abc", true}, Case{"3601", true}, Case{"-1", true}, Case{"1.5", true}, Case{"0", false},
                 Case{"3600", false}, Case{"", false}}) {
    SCOPED_TRACE(c.wait);
    setenv("TQ5DBWAIT", c.wait, 1);
    SQLHENV environment = nullptr;
    SQLHDBC connection = nullptr;
    StdoutCapture output;
    char* failure = ConnectDatabase(&environment, &connection, "sample");
    output.Text();
    EXPECT_EQ(failure != nullptr, c.refused) << (failure != nullptr ? failure : "");
    if (failure != nullptr)
      EXPECT_NE(std::string(failure).find("TQ5DBWAIT must be 0 to 3600 seconds"), std::string::npos) << failure;
    else
      DisconnectDatabase(environment, connection);
  }
  // The environment belongs to the whole process, so a value left here would reach the tests that
  // run after this one.
  unsetenv("TQ5DBWAIT");
}

TEST_F(ExecuteSqlTest, AStatementOnItsOwnConnectionIsCommittedAndTheConnectionClosed) {
  // 99 is neither SQL_SUCCESS nor the -1 of a failure, so a result that was never written shows
  // up.
  int16_t result = 99;
  ASSERT_EQ(ExecuteSQL("CREATE TABLE t (v INTEGER)", &result, "sample"), nullptr) << CliDiagnosticBuffer();
  EXPECT_EQ(result, SQL_SUCCESS);
  ASSERT_EQ(ExecuteSQL("INSERT INTO t VALUES (7)", &result, "sample"), nullptr);
  SQLHENV environment = nullptr;
  SQLHDBC connection = nullptr;
  // A fresh connection sees only committed rows, so reading 7 here proves that the insert was
  // committed before its own connection closed.
  ASSERT_EQ(ConnectDatabase(&environment, &connection, "sample"), nullptr);
  EXPECT_EQ(QueryText(connection, "SELECT v FROM t"), "7");
  EXPECT_EQ(DisconnectDatabase(environment, connection), nullptr);
}

TEST_F(ExecuteSqlTest, TheDefaultDatabaseComesFromTq5dbdft) {
  setenv("TQ5DBDFT", "fromdefault", 1);
  int16_t result = 99;
  // The null database name makes the call fall back on TQ5DBDFT; the file that appears shows which
  // name was used.
  ASSERT_EQ(ExecuteSQL("CREATE TABLE d (v INTEGER)", &result, nullptr), nullptr) << CliDiagnosticBuffer();
  EXPECT_TRUE(std::filesystem::exists(directory_ + "/fromdefault.db"));
}

// A failing statement on the caller's handles: the diagnostics and the
// rollback text are printed, the result is -1, the caller's transaction is
// rolled back, and the caller's handles still work.
TEST_F(ExecuteSqlTest, AFailingStatementRollsBackAndTheCallersHandlesSurvive) {
  SQLHENV environment = nullptr;
  SQLHDBC connection = nullptr;
  ASSERT_EQ(ConnectDatabase(&environment, &connection, "sample"), nullptr);
  int16_t result = 99;
  // The table is made while autocommit is still on. Inside the later transaction it would vanish
  // with the rollback, and the counts below would fail for want of a table.
  ASSERT_EQ(ExecuteSQLwithHandle("CREATE TABLE t (v INTEGER)", &result, nullptr, environment, connection),
            nullptr);
  SQLSetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0);
  ASSERT_EQ(ExecuteSQLwithHandle("INSERT INTO t VALUES (1)", &result, nullptr, environment, connection),
            nullptr);
  // A successful statement leaves the caller's connection open, in its
  // transaction.
  EXPECT_EQ(QueryText(connection, "SELECT COUNT(*) FROM t"), "1");

  StdoutCapture output;
  char* failure = ExecuteSQLwithHandle("INSERT INTO no_such_table VALUES (1)", &result, nullptr,
                                       environment, connection);
  std::string printed = output.Text();
  // Compares pointers, not text: the failure returned is the shared diagnostic buffer itself, so a
  // later call may overwrite it.
  ASSERT_EQ(failure, CliDiagnosticBuffer());
  EXPECT_EQ(result, -1);
  EXPECT_NE(std::string(failure).find("no_such_table"), std::string::npos) << failure;
  EXPECT_NE(printed.find(" **** ERROR *****"), std::string::npos) << printed;
  EXPECT_NE(printed.find("SQLSTATE: "), std::string::npos);
  EXPECT_NE(printed.find("FATAL ERROR, Attempting to rollback transaction"), std::string::npos);
  EXPECT_NE(printed.find("Rollback Successful, Exiting application"), std::string::npos);

  // The count falls from 1 to 0: the failing statement undid the earlier good insert as well,
  // since both were in the caller's one transaction. The query also shows that the connection is
  // still usable.
  EXPECT_EQ(QueryText(connection, "SELECT COUNT(*) FROM t"), "0");
  EXPECT_EQ(ExecuteSQLwithHandle("INSERT INTO t VALUES (2)", &result, nullptr, environment, connection),
            nullptr);
  // Autocommit is still off after the rollback, so row 2 is in an open transaction, which is ended
  // explicitly before the mode changes back. Reading just "2" afterwards shows that row 1 did not
  // return.
  SQLEndTran(SQL_HANDLE_DBC, connection, SQL_COMMIT);
  SQLSetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_ON, 0);
  EXPECT_EQ(QueryText(connection, "SELECT v FROM t"), "2");
  EXPECT_EQ(DisconnectDatabase(environment, connection), nullptr);
}

TEST_F(ExecuteSqlTest, AFailingStatementOnItsOwnConnectionGivesMinusOneAndTheNextCallWorks) {
  int16_t result = 99;
  StdoutCapture output;
  char* failure = ExecuteSQL("SELECT * FROM no_such_table", &result, "sample");
  std::string printed = output.Text();
  ASSERT_NE(failure, nullptr);
  EXPECT_EQ(result, -1);
  EXPECT_NE(printed.find("Rollback Successful, Exiting application"), std::string::npos) << printed;
  // Succeeds only if the failed call left neither a lock on the database nor state that would
  // spoil a new connection.
  EXPECT_EQ(ExecuteSQL("CREATE TABLE t (v INTEGER)", &result, "sample"), nullptr) << CliDiagnosticBuffer();
}

TEST_F(ExecuteSqlTest, AFailureWithoutDiagnosticsLeavesTheHint) {
  // Without any handles there is no diagnostic record to fetch and no transaction to end. That
  // leads to the general hint and to "Rollback Failed", where the tests with a real connection get
  // "Rollback Successful".
  CliHandles none;
  none.ownsConnection = false;
  StdoutCapture output;
  char* failure = CheckCliReturnCode(&none, SQL_ERROR);
  std::string printed = output.Text();
  EXPECT_EQ(std::string(failure),
            "Possible causes of the error include: \n"
            " a. The tq5profile script was not executed (KEO client only).\n"
            " b. The TQ5 database manager is not started.\n"
            " c. There is a missing CONNECT RESET in the application.\n");
  EXPECT_NE(printed.find("Rollback Failed, Exiting application"), std::string::npos);
}

TEST_F(ExecuteSqlTest, SuccessWithInformationIsSuccess) {
  CliHandles none;
  none.ownsConnection = false;
  StdoutCapture output;
  // Null is the success answer, so a caller that tests just for a failure text goes on after a
  // warning; the warning is still printed.
  EXPECT_EQ(CheckCliReturnCode(&none, SQL_SUCCESS_WITH_INFO), nullptr);
  EXPECT_NE(output.Text().find("Warning Message, application continuing"), std::string::npos);
}

// A server that is not there is told by its SQLSTATE class, whatever the
// text says; the disconnect that follows does nothing.
TEST_F(ExecuteSqlTest, AManagerThatIsNotStartedIsToldByItsSqlstate) {
  AddDataSource("downdb", UnreachablePostgresDataSource(directory_));
  SQLHENV environment = nullptr;
  SQLHDBC connection = nullptr;
  StdoutCapture output;
  char* failure = ConnectDatabase(&environment, &connection, "downdb");
  std::string printed = output.Text();
  ASSERT_NE(failure, nullptr);
  EXPECT_TRUE(CliManagerDown()) << printed;
  // Class 08 is the standard's group of connection exceptions. Checking its two digits keeps the
  // test independent of the driver's wording and of the exact code.
  EXPECT_NE(printed.find("SQLSTATE: 08"), std::string::npos) << printed;
  // While the manager counts as down, a disconnect without handles returns the diagnostic buffer
  // instead of null, so the earlier message is still there to read.
  EXPECT_EQ(DisconnectDatabase(nullptr, nullptr), CliDiagnosticBuffer());
}

// Only a driver's failed connect tells that the manager is down: a
// refusal of the client's own (a path as database name) does not, so the
// disconnect of another, open connection still happens; and the mark of a
// failed connect goes with the next call.
TEST_F(ExecuteSqlTest, OnlyAFailedConnectMarksTheManagerDown) {
  SQLHENV environment = nullptr;
  SQLHDBC connection = nullptr;
  ASSERT_EQ(ConnectDatabase(&environment, &connection, "sample"), nullptr) << CliDiagnosticBuffer();
  int16_t result = 0;
  StdoutCapture output;
  // The path is refused as a name before a driver is asked to connect, so it says nothing about
  // the manager, and the connection opened above must still disconnect normally.
  ASSERT_NE(ExecuteSQL("SELECT 1", &result, "/tmp/elsewhere"), nullptr);
  EXPECT_FALSE(CliManagerDown());
  EXPECT_EQ(DisconnectDatabase(environment, connection), nullptr) << CliDiagnosticBuffer();

  AddDataSource("downdb", UnreachablePostgresDataSource(directory_));
  ASSERT_NE(ExecuteSQL("SELECT 1", &result, "downdb"), nullptr);
  EXPECT_TRUE(CliManagerDown());
  // A call that reaches its database clears the mark the previous one set, so one unreachable
  // server does not affect later work elsewhere.
  EXPECT_EQ(ExecuteSQL("CREATE TABLE after_down (k INTEGER)", &result, "sample"), nullptr) << CliDiagnosticBuffer();
  EXPECT_FALSE(CliManagerDown());
  output.Text();
}

// The mark of a manager found down stays with the connect that found it: a
// connection opened before is still disconnected and freed.
TEST_F(ExecuteSqlTest, AFailedConnectLeavesTheOtherConnectionsToDisconnect) {
  SQLHENV environment = nullptr;
  SQLHDBC connection = nullptr;
  ASSERT_EQ(ConnectDatabase(&environment, &connection, "sample"), nullptr) << CliDiagnosticBuffer();
  AddDataSource("downdb", UnreachablePostgresDataSource(directory_));
  // Separate variables keep the open pair intact, since a failed connect sets the handles it was
  // given to null.
  SQLHENV downEnvironment = nullptr;
  SQLHDBC downConnection = nullptr;
  StdoutCapture output;
  ASSERT_NE(ConnectDatabase(&downEnvironment, &downConnection, "downdb"), nullptr);
  output.Text();
  // The mark has to be set at this point, or the disconnect below would succeed without proving
  // anything.
  ASSERT_TRUE(CliManagerDown());
  EXPECT_EQ(DisconnectDatabase(environment, connection), nullptr) << CliDiagnosticBuffer();
}

TEST_F(ExecuteSqlTest, ParametersAreBoundNeverSpliced) {
  int16_t result = 99;
  ASSERT_EQ(ExecuteSQL("CREATE TABLE n (name VARCHAR(64), v INTEGER)", &result, "sample"), nullptr);
  // Pasted into the statement, the quote after O would end the literal early and the rest could be
  // read as SQL, down to the DROP TABLE; the two dashes would hide what follows.
  const char* hostile = "O'Brien'); DROP TABLE n; --";
  // One value of each kind: the first entry carries text with the flag false, the second no text
  // but the number 42 with the flag true. They fill the question marks in order.
  SqlParameter values[] = {{hostile, 0, false}, {nullptr, 42, true}};
  ASSERT_EQ(ExecuteSQLwithParameters("INSERT INTO n VALUES (?, ?)", values, 2, &result, "sample",
                                     nullptr, nullptr),
            nullptr)
      << CliDiagnosticBuffer();
  SQLHENV environment = nullptr;
  SQLHDBC connection = nullptr;
  ASSERT_EQ(ConnectDatabase(&environment, &connection, "sample"), nullptr);
  // One query checks three things: the table still exists, 42 arrived as a number, and the text
  // came back unchanged, quote and all.
  EXPECT_EQ(QueryText(connection, "SELECT name FROM n WHERE v = 42"), hostile);
  EXPECT_EQ(DisconnectDatabase(environment, connection), nullptr);
}

}  // namespace
