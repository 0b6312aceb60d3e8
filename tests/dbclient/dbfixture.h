#pragma once
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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

// Captures what the code under test prints on standard output.
class StdoutCapture {
public:
  StdoutCapture() { ::testing::internal::CaptureStdout(); }
  std::string Text() {
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
  }
};
