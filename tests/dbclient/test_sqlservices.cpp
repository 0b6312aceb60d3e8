// The precompiler and run-time SQL services on the embedded default
// database.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dbclient/cliconnect.h"
#include "dbclient/sqlcodes.h"
#include "dbclient/sqlrun.h"
#include "tests/dbclient/dbfixture.h"
#include "tests/dbclient/embedded_module.h"
#include "tests/dbclient/sqlservices_scenario.h"

namespace {

using SqlServicesTest = DatabaseDirectoryTest;

TEST_F(SqlServicesTest, AProgramsEmbeddedSqlPrecompilesAndRuns) {
  RunItemsScenario("embedded", directory_);
}

TEST_F(SqlServicesTest, AHostVariableIsDataNeverStatementText) {
  CreateItemsTable("embedded");
  ItemsProgram program;
  EmbeddedModule& m = program.module;
  char note[20] = {};
  m.Declare("hostile", kSqlTypeChar, 20, note);
  ASSERT_EQ(m.Begin("HOSTILE", "embedded"), 0);
  auto insert = m.Compile("INSERT INTO items (id, note) VALUES (:hid, :hostile)");
  auto readBack = m.Compile("SELECT note INTO :hostile FROM items WHERE id = :hid");
  ASSERT_EQ(m.End(true), 0);
  const std::string text = "x'); DROP TABLE items";
  SqlRunBegin("embedded");
  program.hid = 1;
  ItemsProgram::Fixed(note, sizeof note, text.substr(0, 20));
  EXPECT_EQ(m.Run(insert), "");
  EXPECT_EQ(m.ca.sqlcode, 0) << m.ca.sqlerrmc;
  std::memset(note, 0, sizeof note);
  EXPECT_EQ(m.Run(readBack), "");
  EXPECT_EQ(m.ca.sqlcode, 0) << m.ca.sqlerrmc;
  EXPECT_EQ(std::string(note, 20), text.substr(0, 20));
  EXPECT_EQ(SqlRunEnd(true, nullptr), 0);
  EXPECT_EQ(CommittedItems("embedded"), "1");
}

TEST(SqlcodeTest, AnSqlstateMapsToTheSqlcodeOfItsClass) {
  const std::vector<std::pair<const char*, int32_t>> cases = {
      {"00000", 0}, {"01004", 0}, {"02000", kSqlcodeNotFound}, {"21000", kSqlcodeMoreThanOneRow},
      {"22003", kSqlcodeDataException}, {"23505", kSqlcodeDuplicateKey}, {"40001", kSqlcodeRolledBack},
      {"08006", kSqlcodeNoConnection}, {"HY000", kSqlcodeDatabaseFailure}, {"XX000", kSqlcodeDatabaseFailure},
      // Class 42 by its sub-classes: the standard's, PostgreSQL's and ODBC's.
      {"42601", kSqlcodeStatementInvalid}, {"42000", kSqlcodeStatementInvalid}, {"42P01", kSqlcodeUndefinedObject},
      {"42704", kSqlcodeUndefinedObject}, {"42S02", kSqlcodeUndefinedObject}, {"42703", kSqlcodeUndefinedColumn},
      {"42S22", kSqlcodeUndefinedColumn},
      // Class 23 by the kind of constraint; one not told reads as a duplicate key.
      {"23502", kSqlcodeNullNotAllowed}, {"23503", kSqlcodeForeignKey}, {"23514", kSqlcodeCheckConstraint},
      {"23000", kSqlcodeDuplicateKey},
      // A lock that stayed taken is its own code, not a lack of resources.
      {"57033", kSqlcodeDatabaseBusy}, {"55P03", kSqlcodeDatabaseBusy}, {"57011", kSqlcodeResourceUnavailable}};
  for (const auto& [state, code] : cases) EXPECT_EQ(SqlcodeForSqlstate(state), code) << state;
}

TEST_F(SqlServicesTest, ThePrecompilerRefusesWhatItCannotServe) {
  int32_t count = 0;
  EmbeddedModule m;
  m.Declare("x", kSqlTypeInteger, 4, &count);
  EXPECT_EQ(m.Compile("SELECT 1 INTO :x").sqlcode, kSqlcodePrecompileNotStarted);
  ASSERT_EQ(m.Begin("REFUSE", "embedded"), 0);
  const std::vector<std::pair<const char*, int32_t>> cases = {
      {"PREPARE s FROM :x", kSqlcodeStatementRefused},
      {"EXECUTE IMMEDIATE :x", kSqlcodeStatementRefused},
      {"SELECT a FROM t", kSqlcodeStatementRefused},  // neither INTO nor a cursor
      {"OPEN nosuch", kSqlcodeCursorUnknown},
      {"WHENEVER SQLERROR STOP", kSqlcodeStatementInvalid},
      {"SELECT 'open FROM t WHERE a = :x", kSqlcodeStatementInvalid},
      {"SELECT a INTO :x :x FROM t", kSqlcodeHostVariableInvalid},  // an indicator must be Integer
  };
  for (const auto& [text, code] : cases) {
    EXPECT_EQ(m.Compile(text).sqlcode, code) << text;
    EXPECT_EQ(m.ca.sqlcode, code) << text;
  }
  // A host variable registered for a statement that has no place for it.
  EXPECT_EQ(sqlaahvr("x", kSqlTypeInteger, 4, 1, 0, &m.ca), 0);
  sqla_task* tasks = nullptr;
  int32_t taskCount = 0;
  EXPECT_EQ(sqlacmpl("DELETE FROM t", 1, &tasks, &taskCount, &m.ca), kSqlcodeHostVariableMismatch);
  EXPECT_EQ(tasks, nullptr);
  // Types the services cannot hold.
  EXPECT_EQ(sqlaahvr("blob", kSqlTypeBlob, 0, 2, 0, &m.ca), kSqlcodeHostVariableInvalid);
  // A BLOB is taken only as an argument of CALL.
  EXPECT_EQ(sqlaahvr("blob", kSqlTypeBlob, 100, 2, 0, &m.ca), 0);
  EXPECT_EQ(sqlacmpl("DELETE FROM t WHERE a = : ", 1, &tasks, &taskCount, &m.ca), kSqlcodeHostVariableInvalid);
  // A procedure's path must be text.
  EXPECT_EQ(sqlaahvr("x", kSqlTypeInteger, 4, 1, 0, &m.ca), 0);
  EXPECT_EQ(sqlaahvr("x", kSqlTypeInteger, 4, 2, 0, &m.ca), 0);
  EXPECT_EQ(sqlacmpl("CALL :(: )", 1, &tasks, &taskCount, &m.ca), kSqlcodeHostVariableInvalid);
  EXPECT_EQ(sqlaahvr("da", kSqlTypeChar, 100, 3, 1, &m.ca), kSqlcodeHostVariableInvalid);
  EXPECT_EQ(m.End(true), 0);
}

TEST_F(SqlServicesTest, ADroppedPackageAndAMissingRunAreErrors) {
  CreateItemsTable("embedded");
  int32_t id = 1;
  EmbeddedModule m;
  m.Declare("id", kSqlTypeInteger, 4, &id);
  ASSERT_EQ(m.Begin("GONE", "embedded"), 0);
  EmbeddedModule::Statement remove = m.Compile("DELETE FROM items WHERE id = :id");
  ASSERT_EQ(remove.sqlcode, 0);
  EXPECT_EQ(m.Run(remove), "");
  EXPECT_EQ(m.ca.sqlcode, kSqlcodeNoConnection);  // no run is open
  ASSERT_EQ(m.End(false), 0);
  SqlRunBegin("embedded");
  EXPECT_EQ(m.Run(remove), "");
  EXPECT_EQ(m.ca.sqlcode, kSqlcodePackageNotFound);
  EXPECT_EQ(SqlRunEnd(true, nullptr), 0);
}

TEST_F(SqlServicesTest, APackageBuiltAgainReplacesTheOldOne) {
  CreateItemsTable("embedded");
  int32_t id = 1;
  for (int build = 0; build < 2; ++build) {
    EmbeddedModule m;
    m.Declare("id", kSqlTypeInteger, 4, &id);
    ASSERT_EQ(m.Begin("AGAIN", "embedded"), 0);
    EmbeddedModule::Statement statement =
        m.Compile(build == 0 ? "DELETE FROM items WHERE id = :id" : "INSERT INTO items (id) VALUES (:id)");
    ASSERT_EQ(m.End(true), 0);
    SqlRunBegin("embedded");
    EXPECT_EQ(m.Run(statement), "");
    EXPECT_EQ(m.ca.sqlcode, build == 0 ? 100 : 0) << m.ca.sqlerrmc;
    EXPECT_EQ(SqlRunEnd(true, nullptr), 0);
  }
  EXPECT_EQ(CommittedItems("embedded"), "1");
}

// A package precompiled again from the same source is left as it is, so the
// program ids that compiled code carries stay valid; another source
// replaces it in one transaction, and a run that already read the old
// package keeps its sections.
TEST_F(SqlServicesTest, AnUnchangedPackageIsLeftAloneAndARunKeepsItsSections) {
  CreateItemsTable("embedded");
  int32_t id = 1, count = 0;
  const std::vector<const char*> program = {"INSERT INTO items (id) VALUES (:id)",
                                            "SELECT COUNT(*) INTO :count FROM items"};
  auto build = [&](EmbeddedModule* m, const std::string& version, const std::vector<const char*>& sql) {
    m->Declare("id", kSqlTypeInteger, 4, &id);
    m->Declare("count", kSqlTypeInteger, 4, &count);
    EXPECT_EQ(m->Begin("KEEP", "embedded", "", version), 0) << m->ca.sqlerrmc;
    std::vector<EmbeddedModule::Statement> statements;
    for (const char* text : sql) statements.push_back(m->Compile(text));
    EXPECT_EQ(m->End(true), 0) << m->ca.sqlerrmc;
    return statements;
  };
  auto storedRow = [] {
    SQLHENV environment = nullptr;
    SQLHDBC connection = nullptr;
    if (ConnectDatabase(&environment, &connection, "embedded") != nullptr) return std::string("<none>");
    std::string row =
        QueryText(connection, "SELECT rowid || ' ' || progid FROM tq5cli.packages WHERE pkgname = 'KEEP'");
    DisconnectDatabase(environment, connection);
    return row;
  };
  EmbeddedModule first, again, changed;
  const auto statements = build(&first, "v1", program);
  const std::string stored = storedRow();
  build(&again, "v1", program);
  EXPECT_EQ(again.ProgramId(), first.ProgramId());
  EXPECT_EQ(storedRow(), stored);

  SqlRunBegin("embedded");
  EXPECT_EQ(first.Run(statements[0]), "");
  EXPECT_EQ(first.ca.sqlcode, 0) << first.ca.sqlerrmc;
  // Another source while the run goes on: a new program id, and the run's
  // statements stay what they were, also those it has not run yet.
  const auto replaced = build(&changed, "v2", {"DELETE FROM items WHERE id = :id"});
  EXPECT_NE(changed.ProgramId(), first.ProgramId());
  EXPECT_NE(storedRow(), stored);
  EXPECT_EQ(first.Run(statements[1]), "");
  EXPECT_EQ(first.ca.sqlcode, 0) << first.ca.sqlerrmc;
  EXPECT_EQ(count, 1);
  EXPECT_EQ(SqlRunEnd(true, nullptr), 0);

  // A new run of the replaced program id finds no package; the new one runs.
  SqlRunBegin("embedded");
  EXPECT_EQ(first.Run(statements[0]), "");
  EXPECT_EQ(first.ca.sqlcode, kSqlcodePackageNotFound);
  EXPECT_EQ(changed.Run(replaced[0]), "");
  EXPECT_EQ(changed.ca.sqlcode, 0) << changed.ca.sqlerrmc;
  EXPECT_EQ(SqlRunEnd(true, nullptr), 0);
  EXPECT_EQ(CommittedItems("embedded"), "0");
}

}  // namespace
