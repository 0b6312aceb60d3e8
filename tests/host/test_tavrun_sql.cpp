// Tavrun with a program that holds embedded SQL: the statements are
// precompiled into the module's package in the command line's database.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dbclient/cliconnect.h"
#include "tests/dbclient/dbfixture.h"
#include "tests/host/tavrun_process.h"

namespace {

constexpr const char* kProgram =
    "Type SqlcaRecord\n  sqlcaid As String * 8\n  sqlcabc As Long\n  sqlcode As Long\n"
    "  sqlerrml As Integer\n  sqlerrmc As String * 70\n  sqlerrp As String * 8\n"
    "  sqlerrd0 As Long\n  sqlerrd1 As Long\n  sqlerrd2 As Long\n  sqlerrd3 As Long\n"
    "  sqlerrd4 As Long\n  sqlerrd5 As Long\n  sqlwarn0 As String * 1\n  sqlwarn As String * 10\n"
    "  sqlstate As String * 5\nEnd Type\nDim sqlca As SqlcaRecord\n"
    "Sub Main()\n  Dim n As Long\n  n = 7\n"
    "  EXEC SQL CREATE TABLE numbers (n INTEGER);\n"
    "  EXEC SQL INSERT INTO numbers (n) VALUES (:n);\n"
    "End Sub\n";

class TavrunSqlTest : public DatabaseDirectoryTest {};

TEST_F(TavrunSqlTest, EmbeddedSqlIsPrecompiledAgainstTheCommandLineDatabase) {
  TavrunProcess tavrun;
  tavrun.WriteFile("x.bas", kProgram);
  TavrunOutcome outcome = tavrun.Run({"x.bas", "Main", "sample"});
  EXPECT_EQ(outcome.output.find("Syntax Error"), std::string::npos) << outcome.output;
  EXPECT_EQ(outcome.output.find("ERROR("), std::string::npos) << outcome.output;

  // The package of the module, with a section per statement and markers in
  // place of the host variables, lies in the database named on the line.
  SQLHENV environment = nullptr;
  SQLHDBC connection = nullptr;
  ASSERT_EQ(ConnectDatabase(&environment, &connection, "sample"), nullptr);
  // Named by the file's resolved path, however it was typed.
  EXPECT_EQ(QueryText(connection, "SELECT owner FROM tq5cli.packages"),
            "/" + std::filesystem::canonical(tavrun.Directory() + "/x.bas").string());
  EXPECT_EQ(QueryText(connection, "SELECT sqltext FROM tq5cli.sections WHERE sectno = 2"),
            "INSERT INTO numbers (n) VALUES (? )");
  DisconnectDatabase(environment, connection);
}

// The compiled calls reach the run-time SQL services: the run makes the
// table, inserts the host variable's value and commits at its end.
TEST_F(TavrunSqlTest, CompiledCodeCallsTheRunTimeSqlServices) {
  TavrunProcess tavrun;
  tavrun.WriteFile("x.bas", kProgram);
  TavrunOutcome outcome = tavrun.Run({"x.bas", "Main", "sample"});
  ASSERT_TRUE(outcome.exited) << outcome.output;
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_EQ(outcome.output, "Basic Interpreter exits\n");

  SQLHENV environment = nullptr;
  SQLHDBC connection = nullptr;
  ASSERT_EQ(ConnectDatabase(&environment, &connection, "sample"), nullptr);
  EXPECT_EQ(QueryText(connection, "SELECT n FROM numbers"), "7");
  DisconnectDatabase(environment, connection);
}

}  // namespace
