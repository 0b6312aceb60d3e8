// Tavrun with a program that holds embedded SQL: the statements are
// precompiled into the module's package in the command line's database.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "dbclient/cliconnect.h"
#include "tests/dbclient/dbfixture.h"
#include "tests/host/tavrun_process.h"

namespace {

// The program; the runs take the SQL communication area from its include
// file, named first.
constexpr const char* kProgram =
    "Sub Main()\n  Dim n As Long\n  n = 7\n"
    "  EXEC SQL CREATE TABLE numbers (n INTEGER);\n"
    "  EXEC SQL INSERT INTO numbers (n) VALUES (:n);\n"
    "End Sub\n";

// The file list of a run of the program in x.bas.
const std::string kFiles = std::string(SQLCA_INCLUDE) + "|x.bas";

class TavrunSqlTest : public DatabaseDirectoryTest {
protected:
  // The first column of the first row of a query on the database "sample".
  static std::string QuerySample(const std::string& query) {
    SQLHENV environment = nullptr;
    SQLHDBC connection = nullptr;
    if (ConnectDatabase(&environment, &connection, "sample") != nullptr) return "<no connection>";
    std::string answer = QueryText(connection, query);
    DisconnectDatabase(environment, connection);
    return answer;
  }

  // The client's schema, in the database directory's tq5cli.db, made by a
  // connect to another database than the runs' "sample".
  static void MakeClientStore() {
    SQLHENV environment = nullptr;
    SQLHDBC connection = nullptr;
    ASSERT_EQ(ConnectDatabase(&environment, &connection, "other"), nullptr) << CliDiagnosticBuffer();
    DisconnectDatabase(environment, connection);
  }

  // Tavrun's run of the program while a plain connection of the test's own
  // to the file of the database directory holds a transaction that the
  // statements began; a busy database is waited for one second
  // (TQ5DBWAIT).
  TavrunOutcome RunWhileHeld(const std::string& file, std::initializer_list<const char*> statements) {
    SQLHENV environment = nullptr;
    SQLHDBC holder = nullptr;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, environment, &holder);
    std::string text = "DRIVER=SQLite3;Database=" + directory_ + "/" + file + ";";
    EXPECT_TRUE(SQL_SUCCEEDED(SQLDriverConnect(holder, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                                               nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)));
    for (const char* statement : statements) EXPECT_NE(QueryText(holder, statement), "<error>") << statement;
    TavrunProcess tavrun;
    tavrun.WriteFile("x.bas", kProgram);
    setenv("TQ5DBWAIT", "1", 1);
    TavrunOutcome outcome = tavrun.Run({kFiles, "Main", "sample"});
    unsetenv("TQ5DBWAIT");
    QueryText(holder, "ROLLBACK");
    SQLDisconnect(holder);
    SQLFreeHandle(SQL_HANDLE_DBC, holder);
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return outcome;
  }
};

TEST_F(TavrunSqlTest, EmbeddedSqlIsPrecompiledAgainstTheCommandLineDatabase) {
  TavrunProcess tavrun;
  tavrun.WriteFile("x.bas", kProgram);
  TavrunOutcome outcome = tavrun.Run({kFiles, "Main", "sample"});
  EXPECT_EQ(outcome.output.find("Syntax Error"), std::string::npos) << outcome.output;
  EXPECT_EQ(outcome.output.find("ERROR("), std::string::npos) << outcome.output;

  // The package of the module, with a section per statement and markers in
  // place of the host variables, lies in the database named on the line.
  // Named by the file's resolved path, however it was typed.
  EXPECT_EQ(QuerySample("SELECT owner FROM tq5cli.packages"),
            "/" + std::filesystem::canonical(tavrun.Directory() + "/x.bas").string());
  EXPECT_EQ(QuerySample("SELECT sqltext FROM tq5cli.sections WHERE sectno = 2"),
            "INSERT INTO numbers (n) VALUES (? )");
}

// The compiled calls reach the run-time SQL services: the run makes the
// table, inserts the host variable's value and commits at its end.
TEST_F(TavrunSqlTest, CompiledCodeCallsTheRunTimeSqlServices) {
  TavrunProcess tavrun;
  tavrun.WriteFile("x.bas", kProgram);
  TavrunOutcome outcome = tavrun.Run({kFiles, "Main", "sample"});
  ASSERT_TRUE(outcome.exited) << outcome.output;
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_EQ(outcome.output, "Basic Interpreter exits\n");

  EXPECT_EQ(QuerySample("SELECT n FROM numbers"), "7");
}

// A package is named after the file's resolved path: the same file typed
// three ways has one package, and a file of the same name in another
// directory has another.
TEST_F(TavrunSqlTest, OneFileHasOnePackageHoweverItsPathIsTyped) {
  TavrunProcess here, there;
  here.WriteFile("prog.bas", kProgram);
  there.WriteFile("prog.bas", kProgram);
  for (const std::string& spelling :
       {std::string("prog.bas"), std::string("./prog.bas"), here.Directory() + "//prog.bas"})
    here.Run({std::string(SQLCA_INCLUDE) + "|" + spelling, "Main", "sample"});
  there.Run({std::string(SQLCA_INCLUDE) + "|prog.bas", "Main", "sample"});
  EXPECT_EQ(QuerySample("SELECT COUNT(DISTINCT pkgname) FROM tq5cli.packages"), "2");
}

// The SQL communication area and a host variable declared by modules
// compiled after the one whose embedded SQL fills them (as a file list may
// name the include file last): the statements reach the variables that a
// later module reads.
TEST_F(TavrunSqlTest, EmbeddedSqlReachesTheVariablesOfLaterModules) {
  TavrunProcess tavrun;
  tavrun.WriteFile("first.bas", "Sub Main()\n  EXEC SQL DELETE FROM no_such_table;\n  Report\n"
                                "  EXEC SQL SELECT COUNT(*) INTO :counted FROM tq5cli.packages;\n  Report\nEnd Sub\n");
  tavrun.WriteFile("report.bas", "Global counted As Long\n"
                                 "Sub Report()\n  Print \"sqlcode\"; sqlca.sqlcode; counted\nEnd Sub\n");
  TavrunOutcome outcome = tavrun.Run({"first.bas|" + std::string(SQLCA_INCLUDE) + "|report.bas", "Main", "sample"});
  ASSERT_TRUE(outcome.exited) << outcome.output;
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_EQ(outcome.output, "sqlcode-204  0 \nsqlcode 0  1 \nBasic Interpreter exits\n");
}

// The statement runner of the adapter library, declared and called from
// BASIC: a statement that succeeds answers 0 with the result 0, one that
// fails a diagnostic text (not 0) with the result -1.
TEST_F(TavrunSqlTest, ExecuteSqlOfTheAdapterLibraryIsCalledThroughADeclare) {
  const std::string program =
      std::string("Declare Function ExecuteSQL Lib \"") + KORVINEL_FILE +
      "\" (ByVal statement As String, result As Integer, ByVal database As String) As Long\n"
      "Sub Main()\n  Dim result As Integer, answer As Long\n"
      "  answer = ExecuteSQL(\"CREATE TABLE declared (k INTEGER)\", result, \"sample\")\n"
      "  Print \"create:\"; answer; result\n"
      "  answer = ExecuteSQL(\"INSERT INTO declared (k) VALUES (5)\", result, \"sample\")\n"
      "  Print \"insert:\"; answer; result\n"
      "  answer = ExecuteSQL(\"INSERT INTO missing_table (k) VALUES (5)\", result, \"sample\")\n"
      "  Print \"failing:\"; answer <> 0; result\n"
      "End Sub\n";
  TavrunProcess tavrun;
  tavrun.WriteFile("declared.bas", program);
  TavrunOutcome outcome = tavrun.Run({"declared.bas", "Main", "sample"});
  ASSERT_TRUE(outcome.exited) << outcome.output;
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_NE(outcome.output.find("create: 0  0"), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find("insert: 0  0"), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find("failing:-1 -1"), std::string::npos) << outcome.output;

  EXPECT_EQ(QuerySample("SELECT k FROM declared"), "5");
}

// A database that refuses the connection (none named, or a data source
// whose server is not there) is told once, with its SQLSTATE, its text
// and the database it was for; nothing was rolled back, no statement is at
// fault, and Tavrun ends with status 3 at once.
TEST_F(TavrunSqlTest, ARefusedConnectionIsToldOnceAndEndsTheRun) {
  AddDataSource("unreachable", UnreachablePostgresDataSource(directory_));
  const struct {
    const char* database;
    const char* sqlstate;
    const char* text;
    const char* named;
  } cases[] = {
      {"", "SQLSTATE: 08001", "No database named, and TQ5DBDFT is not set", nullptr},
      {"unreachable", "SQLSTATE: 08001", "nosocket", "No connection to the database \"unreachable\""},
  };
  for (const auto& c : cases) {
    TavrunProcess tavrun;
    tavrun.WriteFile("x.bas", kProgram);
    TavrunOutcome outcome = tavrun.Run({kFiles, "Main", c.database});
    const std::string& out = outcome.output;
    ASSERT_TRUE(outcome.exited) << out;
    EXPECT_EQ(outcome.status, 3) << out;
    EXPECT_NE(out.find(c.sqlstate), std::string::npos) << out;
    EXPECT_NE(out.find(c.text), std::string::npos) << out;
    if (c.named != nullptr) {
      EXPECT_NE(out.find(c.named), std::string::npos) << out;
    }
    EXPECT_EQ(out.find("ERROR *****"), out.rfind("ERROR *****")) << "told more than once:\n" << out;
    for (const char* untrue : {"Rollback", "rollback", "-5020", "SQL1024N", "Entry point not found",
                               "Basic Interpreter exits"})
      EXPECT_EQ(out.find(untrue), std::string::npos) << untrue << " in\n" << out;
  }
}

// A database that another connection holds locked past the wait
// (TQ5DBWAIT, one second here) stops the run with the busy error, whether
// the lock holds the package store (the package cannot be written, and no
// statement would find it) or the run's database (the connect's schema
// preparation waits: a file that the other connection made, and held
// before any run opened it, keeps the journal that lets a writer hold
// back readers): Tavrun ends with status 3, and nothing runs.
TEST_F(TavrunSqlTest, ADatabaseThatStaysBusyStopsTheRun) {
  MakeClientStore();
  const struct {
    const char* file;  // the file the lock is held on
    const char* busy;  // how the busy error reads
  } cases[] = {{"sample.db", "SQLSTATE: 57033"}, {"tq5cli.db", "SQLSTATE=57033"}};
  for (const auto& c : cases) {
    TavrunOutcome outcome =
        RunWhileHeld(c.file, {"CREATE TABLE IF NOT EXISTS held (v INTEGER)", "BEGIN EXCLUSIVE"});
    const std::string& out = outcome.output;
    ASSERT_TRUE(outcome.exited) << out;
    EXPECT_EQ(outcome.status, 3) << c.file << "\n" << out;
    EXPECT_NE(out.find("SQL913N"), std::string::npos) << c.file << "\n" << out;
    EXPECT_NE(out.find(c.busy), std::string::npos) << c.file << "\n" << out;
    for (const char* untrue : {"-805", "-5020", "Basic Interpreter exits", "Entry point not found"})
      EXPECT_EQ(out.find(untrue), std::string::npos) << untrue << " in\n" << out;
  }
}

// The run's work is committed when it ends. A commit that the database
// refuses (here it stays busy: another connection reads the database past
// the wait, in a file that it made and read before the run first opened
// it, which therefore keeps the journal that lets a reader hold back a
// commit) fails the run, and Tavrun tells why before its "Error in
// Evaluate".
TEST_F(TavrunSqlTest, ACommitRefusedAtTheRunsEndIsTold) {
  MakeClientStore();
  TavrunOutcome outcome = RunWhileHeld(
      "sample.db", {"CREATE TABLE IF NOT EXISTS held (v INTEGER)", "BEGIN", "SELECT COUNT(*) FROM held"});
  const std::string& out = outcome.output;
  ASSERT_TRUE(outcome.exited) << out;
  EXPECT_EQ(outcome.status, 4) << out;
  EXPECT_NE(out.find("database is locked \nError in Evaluate\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Basic Interpreter exits"), std::string::npos) << out;
  EXPECT_EQ(QuerySample("SELECT COUNT(*) FROM sqlite_master WHERE name = 'numbers'"), "0");
}

// A package the database does not take (here a trigger of the package
// store refuses it, as a server refuses a user without the right to write
// it) is a compile error: it is told, the program does not run, and the
// status is a failed compile's.
TEST_F(TavrunSqlTest, APackageTheDatabaseRefusesStopsTheRun) {
  TavrunProcess tavrun;
  tavrun.WriteFile("x.bas", kProgram);
  ASSERT_EQ(tavrun.Run({kFiles, "Main", "sample"}).status, 0);
  const std::string store = directory_ + "/tq5cli.db";
  const std::string refuse = "sqlite3 '" + store +
                             "' \"CREATE TRIGGER refused BEFORE INSERT ON packages "
                             "BEGIN SELECT RAISE(ABORT, 'permission denied for table packages'); END;\"";
  ASSERT_EQ(std::system(refuse.c_str()), 0);
  tavrun.WriteFile("y.bas", "Sub Main()\n  Print \"ran\"\n  EXEC SQL DELETE FROM numbers;\nEnd Sub\n");
  TavrunOutcome outcome = tavrun.Run({std::string(SQLCA_INCLUDE) + "|y.bas", "Main", "sample"});
  const std::string& out = outcome.output;
  ASSERT_TRUE(outcome.exited) << out;
  EXPECT_EQ(outcome.status, 3) << out;
  EXPECT_NE(out.find("Error in Package"), std::string::npos) << out;
  EXPECT_NE(out.find("permission denied for table packages"), std::string::npos) << out;
  for (const char* untrue : {"ran\n", "-805", "Basic Interpreter exits"})
    EXPECT_EQ(out.find(untrue), std::string::npos) << untrue << " in\n" << out;
  EXPECT_EQ(QuerySample("SELECT COUNT(*) FROM numbers"), "1");
}

// A WHENEVER ... GOTO stays in force for the statements after it, in later
// procedures too, but its label is its own procedure's: a statement of a
// later procedure is refused where it stands, naming the label.
TEST_F(TavrunSqlTest, AWheneverLabelOfAnotherProcedureIsNamedAtTheStatement) {
  TavrunProcess tavrun;
  tavrun.WriteFile("x.bas",
                   "Sub First()\n"
                   "  EXEC SQL WHENEVER SQLERROR GOTO failed;\n"
                   "  EXEC SQL DELETE FROM nothing_here;\n"
                   "  Exit Sub\n"
                   "failed:\n"
                   "  Print \"first failed\"\n"
                   "End Sub\n"
                   "\n"
                   "Sub Main()\n"
                   "  Print \"main\"\n"
                   "  EXEC SQL DROP TABLE IF EXISTS later;\n"
                   "End Sub\n");
  TavrunOutcome outcome = tavrun.Run({kFiles, "Main", "sample"});
  const std::string& out = outcome.output;
  EXPECT_EQ(outcome.status, 3) << out;
  EXPECT_NE(out.find("the label failed of the WHENEVER in force is not in this procedure\nx.bas: line: 11,"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("-176"), std::string::npos) << out;
}

}  // namespace
