#pragma once
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dbclient/cliconnect.h"
#include "dbclient/clidiag.h"

// A fresh database directory per test ($TQ5DBDIR), no default database and
// no data sources but those a test writes into its own odbc.ini.
class DatabaseDirectoryTest : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/tq5dbXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    setenv("TQ5DBDIR", directory_.c_str(), 1);
    setenv("ODBCINI", (directory_ + "/odbc.ini").c_str(), 1);
    unsetenv("TQ5DBDFT");
    unsetenv("PROMPTPW");
    ClearCliDiagnostic();
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }

  // Writes a data source into the test's odbc.ini.
  void AddDataSource(const std::string& name, const std::string& body) {
    FILE* file = std::fopen((directory_ + "/odbc.ini").c_str(), "a");
    ASSERT_NE(file, nullptr);
    std::fprintf(file, "[%s]\n%s\n", name.c_str(), body.c_str());
    std::fclose(file);
  }

  std::string directory_;
};

// The directory and port of the PostgreSQL server that the ctest fixture
// starts (pg_cluster.sh; TQ5_PG_DIR names its directory), or empty when
// there is none.
inline std::string PostgresClusterDirectory(std::string* port) {
  const char* dir = std::getenv("TQ5_PG_DIR");
  if (dir == nullptr) return {};
  std::ifstream ready(std::string(dir) + "/ready");
  if (!ready || !(ready >> *port)) return {};
  return dir;
}

// The lines of a data source on a PostgreSQL server, by the directory of
// its socket and its port: the database tq5test unless named, then the
// lines given (a user, an option; without a user the caller connects as
// itself).
inline std::string PostgresDataSource(const std::string& socketDirectory, const std::string& port,
                                      const std::string& more = "", const std::string& database = "tq5test") {
  return "Driver=PostgreSQL Unicode\nServername=" + socketDirectory + "\nPort=" + port + "\nDatabase=" + database +
         "\n" + more;
}
// The line of such a data source for the test cluster's administrator.
inline constexpr const char* kClusterAdministrator = "Username=tq5admin\n";
// A data source whose PostgreSQL server is not there: the directory holds
// no socket.
inline std::string UnreachablePostgresDataSource(const std::string& directory) {
  return PostgresDataSource(directory + "/nosocket", "1", "", "x");
}

// Runs a query on the connection and returns the first column of its first
// row as text ("<none>" without a row, "<error>" on failure).
inline std::string QueryText(SQLHDBC connection, const std::string& query) {
  SQLHSTMT statement = nullptr;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement))) return "<error>";
  std::string answer = "<error>";
  if (SQL_SUCCEEDED(SQLExecDirect(statement, (SQLCHAR*)query.c_str(), SQL_NTS))) {
    answer = "<none>";
    if (SQL_SUCCEEDED(SQLFetch(statement))) {
      char text[512] = {};
      SQLLEN length = 0;
      SQLGetData(statement, 1, SQL_C_CHAR, text, sizeof text, &length);
      answer = length == SQL_NULL_DATA ? "<null>" : text;
    }
  }
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  return answer;
}

// A query's first column, as QueryText gives it, on a connection of its
// own to the database, closed afterwards ("<no connection>" when none
// opens).
inline std::string QueryOnce(const char* database, const std::string& query) {
  SQLHENV environment = nullptr;
  SQLHDBC connection = nullptr;
  if (ConnectDatabase(&environment, &connection, database) != nullptr) return "<no connection>";
  std::string answer = QueryText(connection, query);
  DisconnectDatabase(environment, connection);
  return answer;
}

// Captures what the code under test prints on standard output.
class StdoutCapture {
public:
  StdoutCapture() { ::testing::internal::CaptureStdout(); }
  std::string Text() {
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
  }
};
