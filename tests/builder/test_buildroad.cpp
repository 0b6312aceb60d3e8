#include <gtest/gtest.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <iterator>
#include <cctype>
#include <map>
#include <filesystem>
#include <future>
#include <fstream>
#include <string>
#include <vector>

#include "dbclient/cliconnect.h"
#include "dbclient/texthash.h"
#include "foundation/zuexitstatus.h"
#include "tests/builder/dorvik_fixture.h"

namespace {

// The library's two modules: main in the first, addmore (with a function
// of its own) in the other.
constexpr char kFirstModule[] = R"(Type Ca
  filler As String * 136
End Type

Sub main(n As Long, s As String, ind() As Integer, ca As Ca)
  n = n * 2
  s = UCase$(RTrim$(s)) & "!"
End Sub
)";
constexpr char kSecondModule[] = R"(Sub addmore(n As Long, ind() As Integer, ca As Ca)
  n = n + Helper()
End Sub

Function Helper() As Long
  Helper = 40
End Function
)";

// A caller that keeps its worker: it calls main of the schema, says so in
// the file "called", waits (at most a minute) for the file "rebuilt", and
// calls main again on the same connection.
std::string WaitingCaller(const std::string& schema) {
  return R"(Sub Main()
  Dim n As Long
  Dim s As String * 12
  Dim started As Double
  EXEC SQL WHENEVER SQLERROR GOTO failed;
  n = 21: s = "hello"
  EXEC SQL CALL )" + schema + R"(.mylib!main(:n, :s);
  Print "before the rebuild"; n
  Open "called" For Output As #1
  Close #1
  started = Timer
  Do While Dir$("rebuilt") = "" And Timer - started < 60
  Loop
  n = 21
  EXEC SQL CALL )" + schema + R"(.mylib!main(:n, :s);
  Print "after the rebuild"; n
  Exit Sub
failed:
  Print "SQL error "; sqlca.sqlcode; " "; sqlca.sqlerrmc
End Sub
)";
}

// The road a user takes: Dorvik sends the sources to the build service of
// the build tree, which runs in a procedure server configured with the
// test's user as builder, a build root and the locale; the library is
// cataloged and its entries are called from a BASIC program run by Tavrun.
class BuildRoadTest : public DorvikTest {
protected:
  void SetUp() override {
    DorvikTest::SetUp();
    struct passwd* self = getpwuid(geteuid());
    ASSERT_NE(self, nullptr);
    caller_ = self->pw_name;
    schema_ = caller_;
    for (char& c : schema_) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    root_ = directory_ + "/root";
    lib_ = root_ + "/lib";
    std::filesystem::create_directories(lib_);
    WriteFile("a.bas", kFirstModule);
    WriteFile("b.bas", kSecondModule);
    std::filesystem::copy_file(SQLCA_INCLUDE, work_ + "/SQLCA.BAS");
    std::filesystem::copy_file(SQLCA_INCLUDE, work_ + "/sqlca.bas");
  }

  // Two workers, the fewest there are: a caller may hold one while the
  // other builds. The workers get the settings besides the usual ones.
  void StartBuildServer(const std::vector<std::pair<std::string, std::string>>& settings = {}) {
    std::string config = directory_ + "/tq5srv.conf";
    std::ofstream file(config);
    file << "user = " << caller_ << "\nbuilder = " << caller_ << "\nbuild_root = " << root_
         << "\nprocedure_dir = " SERVER_DIRECTORY "/function\nprocedure_dir = " << root_
         << "\nworkers = 2\nenv = SPSERVER\nenv = TQ5DBDIR\nenv = ODBCINI\nenv = LANG"
            "\nenv = LC_ALL\nenv = LC_CTYPE\nenv = LC_MESSAGES\n";
    std::vector<std::pair<const char*, const char*>> environment = {
        {"SPSERVER", SERVER_DIRECTORY}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}, {"LC_MESSAGES", "C"}};
    for (const auto& [name, value] : settings) {
      file << "env = " << name << "\n";
      environment.emplace_back(name.c_str(), value.c_str());
    }
    file.close();
    server_ = LaunchProcedureServer(TQ5SRV_PROGRAM, config, directory_ + "/tq5srv.log", environment);
    ASSERT_GT(server_, 0);
    ASSERT_TRUE(std::filesystem::exists(ProcedureServerSocketPath()));
  }

  void StopServer() {
    StopLaunchedProcess(server_);
    server_ = -1;
  }

  // Builds mylib of the modules (both, unless named) into the target,
  // cataloged.
  Outcome Build(const std::string& database, const std::string& modules = "a.bas|b.bas") {
    return Run({"mylib", "main addmore", lib_, database, modules, "1", "0", "0"});
  }

  // Runs a BASIC program that calls main of the library by its schema and
  // addmore without one; what it prints.
  std::string CallEntries(const std::string& database, const std::string& library = "mylib") {
    WriteFile("caller.bas", "Sub Main()\n"
                            "  Dim n As Long\n"
                            "  Dim s As String * 12\n"
                            "  EXEC SQL WHENEVER SQLERROR GOTO failed;\n"
                            "  n = 21: s = \"hello\"\n"
                            "  EXEC SQL CALL " +
                                schema_ +
                                "." + library + "!main(:n, :s);\n"
                                "  Print \"main gave \"; n; \" \"; RTrim$(s)\n"
                                "  EXEC SQL CALL " + library + "!addmore(:n);\n"
                                "  Print \"addmore gave \"; n\n"
                                "  Exit Sub\n"
                                "failed:\n"
                                "  Print \"SQL error \"; sqlca.sqlcode; \" \"; sqlca.sqlerrmc\n"
                                "End Sub\n");
    Outcome outcome = RunProgram(TAVRUN_PROGRAM, "Tavrun", {"SQLCA.BAS|caller.bas", "Main", database});
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    return outcome.output;
  }

  // The catalog's rows of the entry of mylib in the target: their count
  // and the first one's "schema|definer".
  std::string CatalogRows(const std::string& database, const std::string& entry) {
    SQLHENV environment = nullptr;
    SQLHDBC connection = nullptr;
    EXPECT_EQ(ConnectDatabase(&environment, &connection, database.c_str()), nullptr);
    if (connection == nullptr) return "no connection";
    const std::string where = " FROM tq5cli.procedures WHERE proc_location = '" + lib_ + "/mylib!" + entry + "'";
    std::string rows = QueryText(connection, "SELECT COUNT(*)" + where) + " rows, " +
                       QueryText(connection, "SELECT procschema || '|' || definer" + where);
    DisconnectDatabase(environment, connection);
    return rows;
  }

  // The names in the library's target directory, sorted.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(lib_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Builds, calls, rebuilds with a changed source whose files keep the
  // time stamps of the first build's (as a rebuild within the same second
  // may), and calls again. A caller holds a worker that ran the library
  // across the rebuild (which another worker makes) and calls once more.
  void Scenario(const std::string& database) {
    StartBuildServer();
    Outcome built = Build(database);
    ASSERT_EQ(built.status, 0) << built.output << ServerLog();
    EXPECT_NE(built.output.find("Server Library Build is successful!"), std::string::npos) << built.output;
    EXPECT_NE(built.output.find("Return Code = 0\n"), std::string::npos) << built.output;
    EXPECT_EQ(Listing(), (std::vector<std::string>{"a.bas", "b.bas", "libmylib.so", "mylib.bof"}));
    const std::string row = "1 rows, " + schema_ + "|" + schema_;
    EXPECT_EQ(CatalogRows(database, "main"), row);
    EXPECT_EQ(CatalogRows(database, "addmore"), row);
    EXPECT_EQ(CallEntries(database), "main gave  42  HELLO!\naddmore gave  82 \nBasic Interpreter exits\n");

    WriteFile("waiting.bas", WaitingCaller(schema_));
    std::ofstream(directory_ + "/waiting.in");
    auto waiting = std::async(std::launch::async, [this, database] {
      return RunProgramIn(work_, TAVRUN_PROGRAM, "Tavrun", {"SQLCA.BAS|waiting.bas", "Main", database}, {},
                          directory_ + "/waiting.in", directory_ + "/waiting.out");
    });
    for (int i = 0; i < 2000 && !std::filesystem::exists(work_ + "/called"); ++i) usleep(10000);
    EXPECT_TRUE(std::filesystem::exists(work_ + "/called"));

    struct stat library {}, object {};
    ASSERT_EQ(stat((lib_ + "/libmylib.so").c_str(), &library), 0);
    ASSERT_EQ(stat((lib_ + "/mylib.bof").c_str(), &object), 0);
    std::string changed = kFirstModule;
    changed.replace(changed.find("n * 2"), 5, "n * 3");
    WriteFile("a.bas", changed);
    built = Build(database);
    const struct timespec libraryTimes[] = {library.st_atim, library.st_mtim};
    const struct timespec objectTimes[] = {object.st_atim, object.st_mtim};
    EXPECT_EQ(utimensat(AT_FDCWD, (lib_ + "/libmylib.so").c_str(), libraryTimes, 0), 0);
    EXPECT_EQ(utimensat(AT_FDCWD, (lib_ + "/mylib.bof").c_str(), objectTimes, 0), 0);
    WriteFile("rebuilt", "");
    ProgramOutcome waited = waiting.get();
    ASSERT_EQ(built.status, 0) << built.output << ServerLog();
    EXPECT_EQ(waited.output, "before the rebuild 42 \nafter the rebuild 63 \nBasic Interpreter exits\n");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"a.bas", "b.bas", "libmylib.so", "mylib.bof"}));
    EXPECT_EQ(CatalogRows(database, "main"), row);
    EXPECT_EQ(CatalogRows(database, "addmore"), row);
    EXPECT_EQ(CallEntries(database), "main gave  63  HELLO!\naddmore gave  103 \nBasic Interpreter exits\n");
  }

  std::string ServerLog() const {
    std::ifstream file(directory_ + "/tq5srv.log");
    return "\n--- the server's log\n" +
           std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  // Sets the test up with the PostgreSQL server of the database client's
  // fixture as the data source "tq5pg"; skipped without it.
  void SetUpWithPostgres() {
    std::string port;
    std::string cluster = PostgresClusterDirectory(&port);
    if (cluster.empty()) GTEST_SKIP() << "no PostgreSQL server: this test runs under the ctest fixture";
    BuildRoadTest::SetUp();
    AddDataSource("tq5pg", PostgresDataSource(cluster, port, kClusterAdministrator));
  }

  // The server outlives the test: the catalog's rows of the test's target
  // go, so that the other tests that catalog an entry main there find
  // theirs alone, and so do the statements given.
  void CleanPostgres(const std::vector<std::string>& more = {}) {
    SQLHENV environment = nullptr;
    SQLHDBC connection = nullptr;
    if (IsSkipped() || ConnectDatabase(&environment, &connection, "tq5pg") != nullptr) return;
    QueryText(connection, "DELETE FROM tq5cli.procedures WHERE proc_location LIKE '" + lib_ + "/%'");
    for (const std::string& statement : more) QueryText(connection, statement);
    SQLEndTran(SQL_HANDLE_DBC, connection, SQL_COMMIT);
    DisconnectDatabase(environment, connection);
  }

  std::string caller_, schema_, root_, lib_;
};

TEST_F(BuildRoadTest, BuildsCatalogsCallsAndRebuildsALibrary) { Scenario("testdb"); }

class BuildRoadPostgres : public BuildRoadTest {
protected:
  void SetUp() override { SetUpWithPostgres(); }
  void TearDown() override {
    CleanPostgres();
    BuildRoadTest::TearDown();
  }
};

TEST_F(BuildRoadPostgres, BuildsCatalogsCallsAndRebuildsALibrary) { Scenario("tq5pg"); }

// A request the build service refuses through the builder: the library
// name, target or module that breaks a rule, and the reply code, which is
// printed and becomes the builder's exit status. Nothing is written.
TEST_F(BuildRoadTest, ARefusedBuildWritesNothing) {
  StartBuildServer();
  WriteFile("a b.bas", kFirstModule);
  struct Refusal {
    const char* library;
    std::string target;
    const char* modules;
    int code;
  };
  const Refusal refusals[] = {
      {"ninechars", lib_, "a.bas|b.bas", 1565},
      {"ferrox", lib_, "a.bas|b.bas", 1565},
      {"mylib", directory_, "a.bas|b.bas", 1553},
      {"mylib", "../lib", "a.bas|b.bas", 1553},
      {"mylib", lib_, "a b.bas|b.bas", 1563},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(std::string(refusal.library) + " " + refusal.target + " " + refusal.modules);
    Outcome outcome = Run({refusal.library, "main addmore", refusal.target, "testdb", refusal.modules, "1", "0", "0"});
    EXPECT_EQ(outcome.status, ZuExitStatus(refusal.code)) << outcome.output;
    EXPECT_NE(outcome.output.find("Return Code = " + std::to_string(refusal.code) + "\n"), std::string::npos)
        << outcome.output;
    EXPECT_TRUE(Listing().empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_), {}), 1);  // lib alone
  }
}

// A build that fails after its compile (here: a linker that is missing)
// leaves the earlier library and object file running: a caller gets the
// earlier code, not the new code under the earlier library.
TEST_F(BuildRoadTest, ABuildThatFailsAfterItsCompileLeavesTheEarlierLibraryRunning) {
  StartBuildServer();
  Outcome built = Build("testdb");
  ASSERT_EQ(built.status, 0) << built.output << ServerLog();
  StopServer();
  StartBuildServer({{"USELINKER", "/nonexistent/linker"}});
  std::string changed = kFirstModule;
  changed.replace(changed.find("n * 2"), 5, "n * 777");
  WriteFile("a.bas", changed);
  built = Build("testdb");
  EXPECT_EQ(built.status, ZuExitStatus(1570)) << built.output;
  EXPECT_NE(built.output.find("Build of Server Library not completed"), std::string::npos) << built.output;
  EXPECT_EQ(Listing(), (std::vector<std::string>{"a.bas", "b.bas", "libmylib.so", "mylib.bof"}));
  EXPECT_EQ(CallEntries("testdb"), "main gave  42  HELLO!\naddmore gave  82 \nBasic Interpreter exits\n");
}

// A build whose compile fails (a syntax error, a precompile error) leaves
// nothing loaded in the worker that built it: another library, built
// before and not called yet, runs on its first calls.
TEST_F(BuildRoadTest, AFailedCompileLeavesAnotherLibrarysFirstCallsWorking) {
  StartBuildServer();
  struct Failure {
    const char* library;
    const char* source;
    int code;
  };
  const Failure failures[] = {
      {"syntax", "Sub main(n As Long)\n  n = = 1\nEnd Sub\n", 1560},
      {"precomp", "Sub main(n As Long)\n  EXEC SQL WHENEVER SQLERROR;\nEnd Sub\n", 1562},
  };
  // The library's own SQL: its SQLCA module is one of its modules.
  std::string withSql = kFirstModule;
  withSql.replace(withSql.find("  n = n * 2"), 0, "  EXEC SQL COMMIT;\n");
  WriteFile("c.bas", withSql);
  for (const Failure& failure : failures) {
    SCOPED_TRACE(failure.library);
    const std::string good = std::string("g") + failure.library;
    Outcome built = Run({good, "main addmore", lib_, "testdb", "sqlca.bas|c.bas|b.bas", "1", "0", "0"});
    ASSERT_EQ(built.status, 0) << built.output << ServerLog();
    WriteFile("bad.bas", failure.source);
    const std::string other = root_ + "/" + failure.library;
    std::filesystem::create_directory(other);
    built = Run({failure.library, "main", other, "testdb", "sqlca.bas|bad.bas", "1", "0", "0"});
    EXPECT_EQ(built.status, ZuExitStatus(failure.code)) << built.output;
    for (int call = 0; call < 3; ++call)
      EXPECT_EQ(CallEntries("testdb", good), "main gave  42  HELLO!\naddmore gave  82 \nBasic Interpreter exits\n")
          << ServerLog();
  }
}

// A library whose module with embedded SQL comes before the SQLCA module in
// the build's list: the build succeeds and the library's entries run on
// their first calls, from a worker that built nothing else.
TEST_F(BuildRoadTest, ALibraryWhoseSqlcaModuleComesLastRuns) {
  StartBuildServer();
  std::string withSql = kFirstModule;
  withSql.replace(withSql.find("  n = n * 2"), 0, "  EXEC SQL COMMIT;\n");
  WriteFile("c.bas", withSql);
  Outcome built = Build("testdb", "c.bas|b.bas|sqlca.bas");
  ASSERT_EQ(built.status, 0) << built.output << ServerLog();
  StopServer();
  StartBuildServer();
  EXPECT_EQ(CallEntries("testdb"), "main gave  42  HELLO!\naddmore gave  82 \nBasic Interpreter exits\n")
      << ServerLog();
}

// The target directory swapped for a link to a directory outside every
// build root once the request passed its check (its sources are written;
// a long source keeps the compile busy; the other directory holds the same
// sources, so the compile goes on either way): every file of the build
// still goes into the directory that was checked, none through the link.
TEST_F(BuildRoadTest, ATargetSwappedForALinkDuringTheBuildGetsNothingThroughIt) {
  StartBuildServer({{"BINDFILE", "ON"}});
  std::string source = "Sub main(n As Long, s As String, ind() As Integer, ca As SqlcaRecord)\n"
                       "  EXEC SQL COMMIT;\n  n = n * 2\nEnd Sub\n";
  for (int i = 0; source.size() < 72 * 1024; ++i)
    source += "Sub filler" + std::to_string(i) + "(x As Long)\n  x = x * 2 + " + std::to_string(i) + "\nEnd Sub\n";
  WriteFile("big.bas", source);
  const std::string outside = directory_ + "/outside";
  const std::string checked = root_ + "/checked";
  std::filesystem::create_directory(outside);
  for (const char* name : {"sqlca.bas", "big.bas"}) std::filesystem::copy_file(work_ + "/" + name, outside + "/" + name);
  auto building = std::async(std::launch::async, [this] {
    return Run({"mylib", "main", lib_, "testdb", "sqlca.bas|big.bas", "0", "0", "0"});
  });
  for (int i = 0; i < 60000 && !std::filesystem::exists(lib_ + "/big.bas"); ++i) usleep(1000);
  // The link takes the directory's place in one step, so that the build
  // finds one or the other whenever it looks.
  const std::string link = directory_ + "/link";
  ASSERT_EQ(symlink(outside.c_str(), link.c_str()), 0);
  ASSERT_EQ(renameat2(AT_FDCWD, link.c_str(), AT_FDCWD, lib_.c_str(), RENAME_EXCHANGE), 0);
  ASSERT_EQ(rename(link.c_str(), checked.c_str()), 0);
  Outcome built = building.get();
  EXPECT_EQ(built.status, 0) << built.output << ServerLog();
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside), {}), 2);
  EXPECT_TRUE(std::filesystem::exists(checked + "/libmylib.so"));
  EXPECT_TRUE(std::filesystem::exists(checked + "/mylib.bof"));
}

// A library whose entries run embedded SQL: Ver answers the version alone,
// CountIt the count of the table's rows and the version.
std::string VersionModule(int version) {
  const std::string text = std::to_string(version);
  return "Sub Ver(n As Long, ind() As Integer, ca As SqlcaRecord)\n  n = " + text +
         "\nEnd Sub\n\nSub CountIt(n As Long, ind() As Integer, sqlca As SqlcaRecord)\n"
         "  EXEC SQL SELECT COUNT(*) INTO :n FROM items;\n  n = n * 1000 + " + text + "\nEnd Sub\n";
}

class SqlLibraryBuildTest : public BuildRoadTest {
protected:
  void SetUp() override {
    BuildRoadTest::SetUp();
    PrepareDatabase();
  }

  // The table items of three rows in the test's database, and the caller.
  void PrepareDatabase() {
    SQLHENV environment = nullptr;
    SQLHDBC connection = nullptr;
    ASSERT_EQ(ConnectDatabase(&environment, &connection, database_.c_str()), nullptr);
    QueryText(connection, "DROP TABLE IF EXISTS items");
    QueryText(connection, "CREATE TABLE items (name VARCHAR(20))");
    QueryText(connection, "INSERT INTO items VALUES ('a'), ('b'), ('c')");
    SQLEndTran(SQL_HANDLE_DBC, connection, SQL_COMMIT);
    DisconnectDatabase(environment, connection);
    WriteFile("caller.bas", R"(Function Called(entry As String, n As Long) As Long
  EXEC SQL WHENEVER SQLERROR GOTO failed;
  If entry = "Ver" Then
    EXEC SQL CALL vlib!Ver(:n);
  Else
    EXEC SQL CALL vlib!CountIt(:n);
  End If
  Exit Function
failed:
  Called = sqlca.sqlcode
End Function

Sub Main()
  Dim n As Long, code As Long, calls As Long, started As Double
  If Dir$("looping") = "" Then
    code = Called("Ver", n): Print "Ver"; n; code
    code = Called("CountIt", n): Print "CountIt"; n; code
    Exit Sub
  End If
  started = Timer
  Do While Dir$("stop") = "" And Timer - started < 120
    calls = calls + 1
    code = Called("CountIt", n)
    If code <> 0 Then Print "SQL error"; code; " "; RTrim$(sqlca.sqlerrmc)
  Loop
  If calls > 0 Then Print "looped"
End Sub
)");
  }

  // Builds vlib of the SQLCA module, the version module and the other
  // modules named.
  Outcome BuildVersion(int version, const std::string& others = "") {
    WriteFile("ver.bas", VersionModule(version));
    return Run({"vlib", "Ver CountIt", lib_, database_, "sqlca.bas|ver.bas" + others, "1", "0", "0"});
  }

  std::string CallVlib() {
    std::filesystem::remove(work_ + "/looping");
    Outcome outcome = RunProgram(TAVRUN_PROGRAM, "Tavrun", {"SQLCA.BAS|caller.bas", "Main", database_});
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    return outcome.output;
  }

  // Runs the statements on the test's database, committed; the answer of
  // the last.
  std::string OnDatabase(const std::vector<std::string>& statements) {
    SQLHENV environment = nullptr;
    SQLHDBC connection = nullptr;
    EXPECT_EQ(ConnectDatabase(&environment, &connection, database_.c_str()), nullptr);
    if (connection == nullptr) return "no connection";
    std::string answer;
    for (const std::string& statement : statements) answer = QueryText(connection, statement);
    SQLEndTran(SQL_HANDLE_DBC, connection, SQL_COMMIT);
    DisconnectDatabase(environment, connection);
    return answer;
  }
  bool OnPostgres() const { return database_ == "tq5pg"; }

  // A trigger of the package store that refuses every UPDATE (which only
  // putting a staged package in place makes), or takes it away.
  void RefuseStoreUpdates(bool refuse) {
    if (!refuse) {
      OnDatabase({OnPostgres() ? "DROP TRIGGER refuse_update ON tq5cli.packages" : "DROP TRIGGER tq5cli.refuse_update"});
    } else if (OnPostgres()) {
      OnDatabase({"CREATE OR REPLACE FUNCTION tq5cli.refuse_update() RETURNS trigger LANGUAGE plpgsql AS "
                  "$$BEGIN RAISE EXCEPTION 'updates refused'; END$$",
                  "CREATE TRIGGER refuse_update BEFORE UPDATE ON tq5cli.packages FOR EACH ROW "
                  "EXECUTE FUNCTION tq5cli.refuse_update()"});
    } else {
      OnDatabase({"CREATE TRIGGER tq5cli.refuse_update BEFORE UPDATE ON packages "
                  "BEGIN SELECT RAISE(ABORT, 'updates refused'); END"});
    }
  }

  // A trigger of the package store that refuses to delete a staged
  // package, or takes it away.
  void RefuseStagedDeletes(bool refuse) {
    if (!refuse) {
      OnDatabase({OnPostgres() ? "DROP TRIGGER refuse_delete ON tq5cli.packages" : "DROP TRIGGER tq5cli.refuse_delete"});
    } else if (OnPostgres()) {
      OnDatabase({"CREATE OR REPLACE FUNCTION tq5cli.refuse_update() RETURNS trigger LANGUAGE plpgsql AS "
                  "$$BEGIN RAISE EXCEPTION 'updates refused'; END$$",
                  "CREATE TRIGGER refuse_delete BEFORE DELETE ON tq5cli.packages FOR EACH ROW "
                  "WHEN (OLD.pkgname LIKE '%~%') EXECUTE FUNCTION tq5cli.refuse_update()"});
    } else {
      OnDatabase({"CREATE TRIGGER tq5cli.refuse_delete BEFORE DELETE ON packages WHEN OLD.pkgname LIKE '%~%' "
                  "BEGIN SELECT RAISE(ABORT, 'deletes refused'); END"});
    }
  }
  // The staged packages of the test's target.
  std::string StagedCount() {
    return OnDatabase({"SELECT COUNT(*) FROM tq5cli.packages WHERE pkgname LIKE '%~%' AND owner LIKE 'vlib/" +
                       std::filesystem::canonical(lib_).string() + "/%'"});
  }

  // A call on new connections: the server starts anew first.
  std::string CallVlibAfterRestart() {
    StopServer();
    StartBuildServer();
    return CallVlib();
  }

  void FailedBuildsKeepTheRunningSql();
  void CallersLoopThroughRebuilds();
  void AFailedPromoteFailsTheReplyAndLaterBuildsKeepTheNewSql();
  void CollidingPackageNamesBothBuild();
  void ABuildDropsWhatBuildsCutShortStaged();

  std::string database_ = "testdb";
};

constexpr char kFirstVersionAnswers[] = "Ver 1  0 \nCountIt 3001  0 \nBasic Interpreter exits\n";

// Builds that fail after the compile of the SQL module, each in its own
// way, leave the running library's SQL running.
void SqlLibraryBuildTest::FailedBuildsKeepTheRunningSql() {
  StartBuildServer();
  Outcome built = BuildVersion(1);
  ASSERT_EQ(built.status, 0) << built.output << ServerLog();
  ASSERT_EQ(CallVlib(), kFirstVersionAnswers) << ServerLog();
  struct Failure {
    const char* module;
    int code;
  };
  const Failure failures[] = {
      {"Sub Third(n As Long)\n  n = = 1\nEnd Sub\n", 1560},
      {"Sub Third(n As Long)\n  EXEC SQL WHENEVER SQLERROR;\nEnd Sub\n", 1562},
  };
  for (const Failure& failure : failures) {
    SCOPED_TRACE(failure.code);
    WriteFile("third.bas", failure.module);
    built = BuildVersion(777, "|third.bas");
    EXPECT_EQ(built.status, ZuExitStatus(failure.code)) << built.output;
    EXPECT_EQ(CallVlib(), kFirstVersionAnswers) << ServerLog();
  }
  StopServer();
  StartBuildServer({{"USELINKER", "/nonexistent/cc"}});
  built = BuildVersion(777);
  EXPECT_EQ(built.status, ZuExitStatus(1570)) << built.output;
  EXPECT_EQ(CallVlib(), kFirstVersionAnswers) << ServerLog();
  StopServer();
  StartBuildServer();
  built = BuildVersion(2);
  ASSERT_EQ(built.status, 0) << built.output << ServerLog();
  EXPECT_EQ(CallVlib(), "Ver 2  0 \nCountIt 3002  0 \nBasic Interpreter exits\n") << ServerLog();
  // A rebuild without CountIt takes its catalog row away: a call of it
  // says the catalog does not have it.
  WriteFile("ver.bas", VersionModule(3));
  built = Run({"vlib", "Ver", lib_, database_, "sqlca.bas|ver.bas", "1", "0", "0"});
  ASSERT_EQ(built.status, 0) << built.output << ServerLog();
  const std::string called = CallVlib();
  EXPECT_EQ(called.rfind("Ver 3  0 \n", 0), 0u) << called;
  EXPECT_NE(called.find("vlib!CountIt not found in the tq5cli.procedures"), std::string::npos) << called;
}

// The guide's procedure whose SQL takes a String parameter through a
// fixed-length copy builds and runs; one that uses the parameter itself is
// refused with the precompiler's message.
TEST_F(SqlLibraryBuildTest, AStringParameterReachesSqlThroughAFixedLengthCopy) {
  StartBuildServer();
  WriteFile("additem.bas", "Sub AddItem(item As String, ind() As Integer, sqlca As SqlcaRecord)\n"
                           "  Dim name As String * 20\n  name = item\n"
                           "  EXEC SQL INSERT INTO items VALUES (:name);\nEnd Sub\n");
  Outcome built = Run({"ilib", "AddItem", lib_, "testdb", "sqlca.bas|additem.bas", "1", "0", "0"});
  ASSERT_EQ(built.status, 0) << built.output << ServerLog();
  WriteFile("adder.bas", "Sub Main()\n  Dim item As String * 20\n  Dim n As Long\n  item = \"d\"\n"
                         "  EXEC SQL CALL ilib!AddItem(:item);\n  Print \"added\"; sqlca.sqlcode\n"
                         "  EXEC SQL SELECT COUNT(*) INTO :n FROM items;\n  Print n\nEnd Sub\n");
  Outcome called = RunProgram(TAVRUN_PROGRAM, "Tavrun", {"SQLCA.BAS|adder.bas", "Main", "testdb"});
  EXPECT_EQ(called.output, "added 0 \n 4 \nBasic Interpreter exits\n") << ServerLog();

  WriteFile("additem.bas", "Sub AddItem(item As String, ind() As Integer, sqlca As SqlcaRecord)\n"
                           "  EXEC SQL INSERT INTO items VALUES (:item);\nEnd Sub\n");
  built = Run({"ilib", "AddItem", lib_, "testdb", "sqlca.bas|additem.bas", "1", "0", "0"});
  EXPECT_EQ(built.status, ZuExitStatus(1562)) << built.output;
  EXPECT_NE(built.output.find("additem.bas: line: 2, column: "), std::string::npos) << built.output;
  EXPECT_NE(built.output.find("Var Len String not supported as Host Variable"), std::string::npos) << built.output;
}

// A caller that loops on an SQL entry through successful rebuilds gets the
// old program with its SQL or the new one, never a missing package.
void SqlLibraryBuildTest::CallersLoopThroughRebuilds() {
  StartBuildServer();
  Outcome built = BuildVersion(1);
  ASSERT_EQ(built.status, 0) << built.output << ServerLog();
  WriteFile("looping", "");
  auto looping = std::async(std::launch::async, [this] {
    return RunProgramIn(work_, TAVRUN_PROGRAM, "Tavrun", {"SQLCA.BAS|caller.bas", "Main", database_}, {},
                        directory_ + "/dorvik.in", directory_ + "/looping.out");
  });
  for (int version = 2; version <= 5; ++version) {
    built = BuildVersion(version);
    EXPECT_EQ(built.status, 0) << built.output << ServerLog();
  }
  WriteFile("stop", "");
  ProgramOutcome looped = looping.get();
  EXPECT_EQ(looped.output, "looped\nBasic Interpreter exits\n");
  EXPECT_EQ(CallVlib(), "Ver 5  0 \nCountIt 3005  0 \nBasic Interpreter exits\n") << ServerLog();
}

constexpr char kSecondVersionAnswers[] = "Ver 2  0 \nCountIt 3002  0 \nBasic Interpreter exits\n";
constexpr char kSyntaxError[] = "Sub Third(n As Long)\n  n = = 1\nEnd Sub\n";

// The database refuses to put the new packages in place once the new files
// are: the reply fails and says the library runs, the server's log says
// why, and the staged packages of the running program survive failed
// builds of the same sources until a build puts them in place.
void SqlLibraryBuildTest::AFailedPromoteFailsTheReplyAndLaterBuildsKeepTheNewSql() {
  StartBuildServer();
  Outcome built = BuildVersion(1);
  ASSERT_EQ(built.status, 0) << built.output << ServerLog();
  RefuseStoreUpdates(true);
  built = BuildVersion(2);
  EXPECT_EQ(built.status, ZuExitStatus(1562)) << built.output;
  EXPECT_NE(built.output.find("The new library runs; build it again to put its SQL packages in place: "),
            std::string::npos)
      << built.output;
  EXPECT_NE(ServerLog().find("The SQL packages of the new library were not put in place: "), std::string::npos)
      << ServerLog();
  EXPECT_EQ(CallVlib(), kSecondVersionAnswers) << ServerLog();
  // The same sources with a module that does not compile, while the
  // packages still cannot be put in place, and once they can.
  WriteFile("third.bas", kSyntaxError);
  for (bool refused : {true, false}) {
    SCOPED_TRACE(refused);
    RefuseStoreUpdates(refused);
    built = BuildVersion(2, "|third.bas");
    EXPECT_EQ(built.status, ZuExitStatus(1560)) << built.output;
    EXPECT_EQ(CallVlibAfterRestart(), kSecondVersionAnswers) << ServerLog();
  }
  built = BuildVersion(3);
  ASSERT_EQ(built.status, 0) << built.output << ServerLog();
  EXPECT_EQ(CallVlibAfterRestart(), "Ver 3  0 \nCountIt 3003  0 \nBasic Interpreter exits\n") << ServerLog();
}

// The library name whose package name for the module collides with that
// of the first: its first two letters and the digits of the hash of the
// library and the module's path.
std::pair<std::string, std::string> CollidingLibraries(const std::string& modulePath) {
  std::map<uint32_t, std::string> seen;
  for (int number = 0;; ++number) {
    const std::string library = "pa" + std::to_string(number);
    const uint32_t digits = TextHash32(library + "/" + modulePath) & 0xFFFFFu;
    auto [at, added] = seen.emplace(digits, library);
    if (!added) return {at->second, library};
  }
}

// Two libraries of one target whose package names collide each build and
// run their own SQL.
void SqlLibraryBuildTest::CollidingPackageNamesBothBuild() {
  StartBuildServer();
  const auto [first, second] = CollidingLibraries(std::filesystem::canonical(lib_).string() + "/ver.bas");
  int version = 0;
  for (const std::string& library : {first, second}) {
    WriteFile("ver.bas", VersionModule(++version));
    Outcome built = Run({library, "Ver CountIt", lib_, database_, "sqlca.bas|ver.bas", "1", "0", "0"});
    ASSERT_EQ(built.status, 0) << library << built.output << ServerLog();
  }
  WriteFile("both.bas", "Sub Main()\n  Dim n As Long\n"
                        "  EXEC SQL CALL " + first + "!CountIt(:n);\n  Print n; sqlca.sqlcode\n"
                        "  EXEC SQL CALL " + second + "!CountIt(:n);\n  Print n; sqlca.sqlcode\nEnd Sub\n");
  Outcome called = RunProgram(TAVRUN_PROGRAM, "Tavrun", {"SQLCA.BAS|both.bas", "Main", database_});
  EXPECT_EQ(called.output, " 3001  0 \n 3002  0 \nBasic Interpreter exits\n") << ServerLog();
}

// A failed build whose staged packages could not be dropped leaves them:
// the library's next build drops them.
void SqlLibraryBuildTest::ABuildDropsWhatBuildsCutShortStaged() {
  StartBuildServer();
  Outcome built = BuildVersion(1);
  ASSERT_EQ(built.status, 0) << built.output << ServerLog();
  StopServer();
  StartBuildServer({{"USELINKER", "/nonexistent/cc"}});
  RefuseStagedDeletes(true);
  built = BuildVersion(777);
  EXPECT_EQ(built.status, ZuExitStatus(1570)) << built.output;
  RefuseStagedDeletes(false);
  EXPECT_EQ(StagedCount(), "1");
  StopServer();
  StartBuildServer();
  built = BuildVersion(2);
  ASSERT_EQ(built.status, 0) << built.output << ServerLog();
  EXPECT_EQ(StagedCount(), "0");
  EXPECT_EQ(CallVlib(), kSecondVersionAnswers) << ServerLog();
}

TEST_F(SqlLibraryBuildTest, AFailedBuildKeepsTheRunningLibrarysSql) { FailedBuildsKeepTheRunningSql(); }
TEST_F(SqlLibraryBuildTest, ABuildDropsWhatBuildsCutShortStaged) { ABuildDropsWhatBuildsCutShortStaged(); }
TEST_F(SqlLibraryBuildTest, AFailedPromoteFailsTheReplyAndLaterBuildsKeepTheNewSql) {
  AFailedPromoteFailsTheReplyAndLaterBuildsKeepTheNewSql();
}
TEST_F(SqlLibraryBuildTest, CollidingPackageNamesBothBuild) { CollidingPackageNamesBothBuild(); }
TEST_F(SqlLibraryBuildTest, CallersThroughRebuildsNeverMissThePackage) { CallersLoopThroughRebuilds(); }

// The same on the PostgreSQL server of the database client's fixture.
class SqlLibraryBuildPostgres : public SqlLibraryBuildTest {
protected:
  void SetUp() override {
    SetUpWithPostgres();
    if (IsSkipped()) return;
    database_ = "tq5pg";
    PrepareDatabase();
  }
  void TearDown() override {
    CleanPostgres({"DROP TABLE IF EXISTS items", "DROP TRIGGER IF EXISTS refuse_update ON tq5cli.packages",
                   "DROP TRIGGER IF EXISTS hold_update ON tq5cli.packages",
                   "DROP TRIGGER IF EXISTS refuse_delete ON tq5cli.packages"});
    SqlLibraryBuildTest::TearDown();
  }
};

TEST_F(SqlLibraryBuildPostgres, AFailedBuildKeepsTheRunningLibrarysSql) { FailedBuildsKeepTheRunningSql(); }
TEST_F(SqlLibraryBuildPostgres, AFailedPromoteFailsTheReplyAndLaterBuildsKeepTheNewSql) {
  AFailedPromoteFailsTheReplyAndLaterBuildsKeepTheNewSql();
}
TEST_F(SqlLibraryBuildPostgres, CollidingPackageNamesBothBuild) { CollidingPackageNamesBothBuild(); }
TEST_F(SqlLibraryBuildPostgres, ABuildDropsWhatBuildsCutShortStaged) { ABuildDropsWhatBuildsCutShortStaged(); }

// The processes whose parent is the process.
std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream status(entry.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("PPid:", 0) == 0 && std::stoi(line.substr(5)) == parent) children.push_back(std::stoi(name));
    }
  }
  return children;
}

// The build is cut while it puts its packages in place, after its files
// went in place (a trigger holds the store's UPDATE until the workers are
// killed): the same sources with a module that does not compile leave
// the new program its SQL.
TEST_F(SqlLibraryBuildPostgres, ABuildCutWhileItsPackagesGoInPlaceLeavesThemToTheRunningProgram) {
  StartBuildServer();
  Outcome built = BuildVersion(1);
  ASSERT_EQ(built.status, 0) << built.output << ServerLog();
  OnDatabase({"CREATE OR REPLACE FUNCTION tq5cli.hold_update() RETURNS trigger LANGUAGE plpgsql AS "
              "$$BEGIN PERFORM pg_sleep(600); RETURN NEW; END$$",
              "CREATE TRIGGER hold_update BEFORE UPDATE ON tq5cli.packages FOR EACH ROW "
              "EXECUTE FUNCTION tq5cli.hold_update()"});
  WriteFile("ver.bas", VersionModule(2));
  auto building = std::async(std::launch::async, [this] {
    return Run({"vlib", "Ver CountIt", lib_, database_, "sqlca.bas|ver.bas", "1", "0", "0"});
  });
  const std::string held = "SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event = 'PgSleep'"
                           " AND datname = current_database()";
  for (int i = 0; i < 1200 && OnDatabase({held}) != "1"; ++i) usleep(100000);
  EXPECT_EQ(OnDatabase({held}), "1");
  for (pid_t worker : ChildrenOf(server_)) kill(worker, SIGKILL);
  OnDatabase({"SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE wait_event = 'PgSleep'"
              " AND datname = current_database()",
              "DROP TRIGGER hold_update ON tq5cli.packages"});
  built = building.get();
  EXPECT_NE(built.status, 0) << built.output;
  WriteFile("third.bas", kSyntaxError);
  built = BuildVersion(2, "|third.bas");
  EXPECT_EQ(built.status, ZuExitStatus(1560)) << built.output << ServerLog();
  EXPECT_EQ(CallVlibAfterRestart(), kSecondVersionAnswers) << ServerLog();
}
TEST_F(SqlLibraryBuildPostgres, CallersThroughRebuildsNeverMissThePackage) { CallersLoopThroughRebuilds(); }

// Two libraries of one target, each with a long module util.bas of its
// own, built at the same time: each library runs the text its request
// carried.
TEST_F(BuildRoadTest, LibrariesBuiltAtOnceEachCompileTheirOwnSources) {
  StartBuildServer();
  std::ofstream(directory_ + "/dorvik.in");
  std::string filler;
  for (int i = 0; filler.size() < 70 * 1024; ++i)
    filler += "Sub filler" + std::to_string(i) + "(x As Long)\n  x = x * 2 + " + std::to_string(i) + "\nEnd Sub\n";
  for (const char* library : {"sa", "sb"}) {
    const std::string folder = work_ + "/" + library;
    std::filesystem::create_directory(folder);
    std::filesystem::copy_file(SQLCA_INCLUDE, folder + "/sqlca.bas");
    std::ofstream(folder + "/util.bas") << "Sub GetIt(n As Long, ind() As Integer, ca As SqlcaRecord)\n  n = "
                                        << (library[1] == 'a' ? 100 : 200) << "\nEnd Sub\n" << filler;
  }
  WriteFile("both.bas", "Sub Main()\n  Dim n As Long\n  EXEC SQL CALL sa!GetIt(:n);\n  Print \"sa\"; n\n"
                        "  EXEC SQL CALL sb!GetIt(:n);\n  Print \"sb\"; n\nEnd Sub\n");
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::future<ProgramOutcome>> builds;
    for (const char* library : {"sa", "sb"}) {
      builds.push_back(std::async(std::launch::async, [this, library] {
        return RunProgramIn(work_ + "/" + library, DORVIK_PROGRAM, "Dorvik",
                            {library, "GetIt", lib_, "testdb", "sqlca.bas|util.bas", "1", "0", "0"}, {},
                            directory_ + "/dorvik.in", directory_ + "/" + library + ".out");
      }));
    }
    for (auto& build : builds) {
      ProgramOutcome built = build.get();
      EXPECT_EQ(built.status, 0) << built.output << ServerLog();
    }
    Outcome called = RunProgram(TAVRUN_PROGRAM, "Tavrun", {"SQLCA.BAS|both.bas", "Main", "testdb"});
    EXPECT_EQ(called.output, "sa 100 \nsb 200 \nBasic Interpreter exits\n") << ServerLog();
  }
}

// Dorvik's short form refuses an entry that no call could reach, with the
// reason a call would give, and catalogs nothing.
TEST_F(BuildRoadTest, TheShortFormRefusesAnEntryWithoutTheSqlcaParameter) {
  StartBuildServer();
  WriteFile("triple.bas", "Sub Triple(n As Long, ind() As Integer, ca As SqlcaRecord)\n  n = n * 3\nEnd Sub\n");
  Outcome built = Run({"triple.bas", "Triple", lib_, "testdb"}, {{"SPCATALOG", "1"}});
  EXPECT_EQ(built.status, ZuExitStatus(1563)) << built.output;
  EXPECT_NE(built.output.find("parameter 3 (ca) of Triple does not take the SQLCA"), std::string::npos)
      << built.output;
  EXPECT_EQ(Listing(), std::vector<std::string>{"triple.bas"});
}

// A library of user-defined functions builds, but this system has no
// caller for it: a stored-procedure call of its entry is refused with an
// error that says what the entry is.
TEST_F(BuildRoadTest, AUserFunctionCalledAsAStoredProcedureIsRefused) {
  StartBuildServer();
  WriteFile("udf.bas", "Function main(a As String, b As Long, c As Long) As Long\n  main = b * 3\nEnd Function\n"
                       "Function addmore(a As String, b As Long) As Long\n  addmore = b\nEnd Function\n");
  Outcome built = RunProgram(DORVIK_PROGRAM, "Dorvik", {"udflib", "main addmore", lib_, "testdb", "udf.bas", "1", "0", "0"},
                             {{"UDF", "1"}});
  ASSERT_EQ(built.status, 0) << built.output << ServerLog();
  const std::string printed = CallEntries("testdb", "udflib");
  EXPECT_EQ(printed.rfind("SQL error -1042 ", 0), 0u) << printed;
  EXPECT_NE(printed.find("main of udflib is a user-defined function"), std::string::npos) << printed;
}

}  // namespace
