// A procedure worker keeps its database connections from call to call:
// BASIC procedures with embedded SQL, built by Dorvik through the test's
// own procedure server into the database the calls run on, called many
// times on one worker, on the embedded database and on PostgreSQL.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dbclient/clidiag.h"
#include "dbclient/executesql.h"
#include "dbclient/sqlcodes.h"
#include "dbclient/tq5sqleproc.h"
#include "tests/dbclient/procserver_fixture.h"

namespace {

// The statements of the database's own SQL that change a setting of the
// session and read it back into the variable seen.
struct SessionSql {
  const char* set;
  const char* get;
  const char* setValue;      // what get reads after set
  const char* defaultValue;  // what get reads on a new connection
  // A number of the connection into the variable value: on SQLite the
  // rows it changed since it was opened, on PostgreSQL its server
  // process.
  const char* mark;
};

constexpr SessionSql kSqliteSession = {"PRAGMA case_sensitive_like = 1",
                                       "SELECT CASE WHEN 'a' LIKE 'A' THEN 'off' ELSE 'on' END INTO :seen",
                                       "on", "off", "SELECT total_changes() INTO :value"};
constexpr SessionSql kPostgresSession = {"SET application_name = 'changed'",
                                         "SELECT current_setting('application_name') INTO :seen", "changed", "",
                                         "SELECT pg_backend_pid() INTO :value"};

// The procedure's entry Steps runs the letters of its command one by one
// on the table "kept":
//   I  inserts the number           C  commits        R  rolls back
//   Q  counts the rows into the number
//   O  opens a cursor over the rows, fetches one and leaves it open
//   S  changes a setting of the session     G  reads it into the text
//   M  reads the connection's number into the number
//   D  inserts the number again, which the table's key refuses
//   N  ends with a negative sqlcode and a message
//   E  ends with an error no handler takes
//   W  runs for a minute           K  goes on after a failed statement
// A statement that fails ends it (unless K came before), with its SQLCODE
// in the text.
std::string StepsSource(const SessionSql& session, const std::string& table = "kept") {
  return R"(Sub Steps(todo As String, n As Long, note As String, ind() As Integer, sqlca As SqlcaRecord)
  Dim i As Integer, c As String, value As Long, seen As String * 40, started As Double
  Dim goOn As Integer
  note = ""
  For i = 1 To Len(RTrim$(todo))
    c = Mid$(todo, i, 1)
    Select Case c
      Case "I", "D"
        EXEC SQL INSERT INTO )" + table + R"( (v) VALUES (:n);
      Case "C"
        EXEC SQL COMMIT;
      Case "R"
        EXEC SQL ROLLBACK;
      Case "Q"
        EXEC SQL SELECT COUNT(*) INTO :value FROM )" + table + R"(;
        n = value
      Case "O"
        EXEC SQL DECLARE rows CURSOR FOR SELECT v FROM kept ORDER BY v;
        EXEC SQL OPEN rows;
        If sqlca.sqlcode = 0 Then
          EXEC SQL FETCH rows INTO :value;
        End If
      Case "S"
        EXEC SQL )" + session.set + R"(;
      Case "G"
        seen = ""
        EXEC SQL )" + session.get + R"(;
        note = RTrim$(seen)
      Case "M"
        EXEC SQL )" + session.mark + R"(;
        n = value
      Case "N"
        sqlca.sqlcode = -1
        sqlca.sqlerrmc = "refused by Steps"
        Exit Sub
      Case "E"
        Error 5
      Case "K"
        goOn = 1
      Case "W"
        started = Timer
        Do While Timer - started < 60
        Loop
    End Select
    If sqlca.sqlcode < 0 Then
      note = "sqlcode" & Str$(sqlca.sqlcode)
      If goOn = 0 Then Exit Sub
    End If
  Next i
End Sub
)";
}

class KeptConnectionTest : public ProcedureServerTest {
protected:
  // The database the calls run on.
  virtual const char* Database() { return "kept"; }
  virtual const SessionSql& Session() { return kSqliteSession; }

  // Builds the source as the library keep (entry Steps unless named)
  // through the server.
  void Build(const std::string& source, const std::string& entry = "Steps") {
    BuildThroughServer("keep", entry, source, Database());
  }

  struct Outcome {
    int32_t sqlcode;
    int32_t n;
    std::string note;
    std::string message;  // the SQLCA's message as sqlaintp_api gives it
  };

  // Calls the entry of the library keep with the three variables, the
  // same in the input and the output area.
  int CallKeep(const std::string& entry, const sqlvar (&variables)[3], sqlca* ca) {
    alignas(sqlda) char inBytes[SqldaSize(3)] = {};
    alignas(sqlda) char outBytes[SqldaSize(3)] = {};
    sqlda* in = reinterpret_cast<sqlda*>(inBytes);
    sqlda* out = reinterpret_cast<sqlda*>(outBytes);
    for (sqlda* area : {in, out}) {
      std::memcpy(area->sqldaid, "SQLDA   ", 8);
      area->sqln = area->sqld = 3;
      std::copy(std::begin(variables), std::end(variables), area->sqlvar);
    }
    return sqleproc_api((procs_ + "/keep/keep!" + entry).c_str(), nullptr, in, out, ca);
  }

  // Calls Steps with the command and the number.
  Outcome Steps(const std::string& command, int32_t n = 0) {
    char commandText[20] = {}, note[40] = {};
    std::strncpy(commandText, command.c_str(), sizeof commandText - 1);
    sqlca ca{};
    CallKeep("Steps",
             {sqlvar{kSqlTypeChar, sizeof commandText, commandText, nullptr, {}},
              sqlvar{kSqlTypeInteger, 4, reinterpret_cast<char*>(&n), nullptr, {}},
              sqlvar{kSqlTypeChar, sizeof note, note, nullptr, {}}},
             &ca);
    std::string text(note, strnlen(note, sizeof note));
    text.erase(text.find_last_not_of(' ') + 1);
    if (ca.sqlcode < 0 && text.empty()) text = std::string(ca.sqlerrmc, strnlen(ca.sqlerrmc, sizeof ca.sqlerrmc));
    char message[512];
    sqlaintp_api(message, sizeof message, 0, nullptr, &ca);
    return {ca.sqlcode, n, text, message};
  }

  // The committed rows of the table, in order.
  std::string CommittedRows(const std::string& table = "kept") {
    return QueryOnce(Database(), "SELECT COALESCE(" +
                                     std::string(IsPostgres() ? "string_agg(CAST(v AS TEXT), ' ' ORDER BY v)"
                                                              : "group_concat(v, ' ')") +
                                     ", '') FROM (SELECT v FROM " + table + " ORDER BY v) t");
  }

  void CreateTable(const std::string& table = "kept") {
    int16_t result = 0;
    ExecuteSQL(("DROP TABLE IF EXISTS " + table).c_str(), &result, Database());
    ASSERT_EQ(ExecuteSQL(("CREATE TABLE " + table + " (v INTEGER PRIMARY KEY)").c_str(), &result, Database()),
              nullptr)
        << CliDiagnosticBuffer();
  }

  bool IsPostgres() { return &Session() == &kPostgresSession; }

  // A procedure with embedded SQL called many times on one worker keeps
  // the transaction rule: a call's work is committed when it ends well and
  // rolled back otherwise, and its COMMIT and ROLLBACK act on its own work.
  void RunTransactionRule() {
    CreateTable();
    StartBuildingServer(Database());
    Build(StepsSource(Session()));
    const std::string worker = Call(probe_, "pid").text;
    struct Case {
      const char* command;
      int32_t n;
      bool fails;
      const char* committed;  // the table's rows after the call
      int32_t counted;        // the rows the call counted (Q)
    };
    const Case cases[] = {
        {"I", 1, false, "1", 0},         // ends well: committed
        {"IN", 2, true, "1", 0},         // a negative sqlcode: rolled back
        {"ID", 3, true, "1", 0},         // a refused statement: the call's insert too
        {"R", 0, false, "1", 0},         // a ROLLBACK undoes no earlier call's work
        {"IR", 4, false, "1", 0},        // but the call's own
        {"ICN", 5, true, "1 5", 0},      // a COMMIT keeps the call's own work, whatever follows
        {"C", 0, false, "1 5", 0},       // and brings back no failed call's work
        {"IC", 6, false, "1 5 6", 0},    //
        {"IQ", 7, false, "1 5 6 7", 4},  // no failed call's rows are seen
        // An error no handler takes: rolled back (the worker serves on).
        {"IE", 8, true, "1 5 6 7", 0},
        {"IQ", 9, false, "1 5 6 7 9", 5},
        // A failed statement that the procedure goes on past, ending
        // with sqlcode 0: the rest of its work is committed.
        {"KIDQ", 10, false, "1 5 6 7 9 10", 6},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.command);
      // Every call so far on one worker.
      if (c.command[1] == 'E') {
        EXPECT_EQ(Call(probe_, "pid").text, worker);
      }
      Outcome outcome = Steps(c.command, c.n);
      EXPECT_EQ(outcome.sqlcode < 0, c.fails) << outcome.sqlcode << " " << outcome.note;
      if (c.command[1] == 'D' && c.fails) {
        EXPECT_EQ(outcome.note, "sqlcode-803");
      }
      // The server's log gives the message without the blanks that pad it.
      if (c.command[1] == 'N') {
        EXPECT_NE(ServerLog().find("failed: SQLCODE -1, refused by Steps\n"), std::string::npos) << ServerLog();
      }
      if (c.counted != 0) {
        EXPECT_EQ(outcome.n, c.counted);
      }
      EXPECT_EQ(CommittedRows(), c.committed);
    }
  }

  // The connection a call gets is clean: no transaction of an earlier
  // call open, no cursor of one open, its session's settings the
  // defaults, even after a call that changed one.
  void RunCleanHandOver() {
    CreateTable();
    StartBuildingServer(Database());
    Build(StepsSource(Session()));
    EXPECT_EQ(Steps("G").note, Session().defaultValue);
    Outcome changed = Steps("SG");
    ASSERT_EQ(changed.sqlcode, 0) << changed.note;
    EXPECT_EQ(changed.note, Session().setValue);
    EXPECT_EQ(Steps("G").note, Session().defaultValue);
    // A cursor left open by one call is closed for the next.
    ASSERT_EQ(Steps("IC", 1).sqlcode, 0);
    for (int call = 0; call < 3; ++call) {
      Outcome opened = Steps("O");
      EXPECT_EQ(opened.sqlcode, 0) << opened.note;
    }
    // A call that failed left no transaction behind: another connection
    // writes at once.
    EXPECT_LT(Steps("IN", 2).sqlcode, 0);
    setenv("TQ5DBWAIT", "1", 1);
    int16_t result = 0;
    EXPECT_EQ(ExecuteSQL("INSERT INTO kept (v) VALUES (3)", &result, Database()), nullptr) << CliDiagnosticBuffer();
    unsetenv("TQ5DBWAIT");
    EXPECT_EQ(CommittedRows(), "1 3");
  }

  // The connection's number after an insert of the value.
  int32_t InsertAndMark(int32_t v) {
    Outcome outcome = Steps("IM", v);
    EXPECT_EQ(outcome.sqlcode, 0) << outcome.note;
    return outcome.n;
  }
  // Whether the call that read the mark after followed the one that read
  // the mark before on the same connection.
  bool SameConnection(int32_t before, int32_t after) {
    return IsPostgres() ? after == before : after == before + 1;
  }

  // A worker's calls run on the connection it keeps, until a call changes
  // the session or the connection stays unused for its idle time.
  void RunKeeping() {
    CreateTable();
    StartBuildingServer(Database(), "connection_idle = 1\n");
    Build(StepsSource(Session()));
    int32_t first = InsertAndMark(1);
    int32_t second = InsertAndMark(2);
    EXPECT_TRUE(SameConnection(first, second)) << first << " " << second;
    ASSERT_EQ(Steps("S").sqlcode, 0);
    int32_t third = InsertAndMark(3);
    EXPECT_FALSE(SameConnection(second, third)) << second << " " << third;
    usleep(2200 * 1000);
    int32_t fourth = InsertAndMark(4);
    EXPECT_FALSE(SameConnection(third, fourth)) << third << " " << fourth;
    EXPECT_TRUE(SameConnection(fourth, InsertAndMark(5)));
  }

  // A rebuild between calls: the next call runs the new program's SQL.
  void RunRebuild() {
    CreateTable();
    CreateTable("other");
    StartBuildingServer(Database());
    Build(StepsSource(Session()));
    ASSERT_EQ(Steps("I", 1).sqlcode, 0);
    ASSERT_EQ(Steps("I", 2).sqlcode, 0);
    Build(StepsSource(Session(), "other"));
    Outcome rebuilt = Steps("I", 3);
    ASSERT_EQ(rebuilt.sqlcode, 0) << rebuilt.note;
    EXPECT_EQ(CommittedRows(), "1 2");
    EXPECT_EQ(CommittedRows("other"), "3");
    Build(StepsSource(Session()));
    ASSERT_EQ(Steps("I", 4).sqlcode, 0);
    EXPECT_EQ(CommittedRows(), "1 2 4");
  }
};

TEST_F(KeptConnectionTest, ManyCallsOnOneWorkerKeepTheTransactionRule) { RunTransactionRule(); }

// A BASIC run-time error is an ordinary answer: the call's work is rolled
// back, its caller gets -1131 with the error (a message that does not say
// that the worker ended), and the worker serves on with the connection it
// keeps.
TEST_F(KeptConnectionTest, ARunTimeErrorKeepsItsWorkerAndRollsBack) {
  CreateTable();
  StartBuildingServer(Database());
  Build(StepsSource(Session()));
  const std::string worker = Call(probe_, "pid").text;
  std::string committed;
  for (int32_t i = 1; i <= 200; ++i) {
    const bool failing = i % 2 == 0;
    Outcome outcome = Steps(failing ? "IE" : "I", i);
    ASSERT_EQ(outcome.sqlcode, failing ? kSqlcodeProcedureAbended : 0) << i << ": " << outcome.note;
    if (failing) {
      ASSERT_NE(outcome.message.find(outcome.note), std::string::npos) << outcome.message;
      ASSERT_EQ(outcome.message.find("worker"), std::string::npos) << outcome.message;
    }
    if (!failing) committed += (committed.empty() ? "" : " ") + std::to_string(i);
    if (i % 50 == 0) {
      ASSERT_EQ(Call(probe_, "pid").text, worker) << i << ServerLog();
    }
  }
  EXPECT_EQ(CommittedRows(), committed);
}

// -1131 does not tell that nothing was committed: a call that ran out of
// time after its procedure committed keeps what it committed, and a
// caller that calls again with the same key learns so from -803.
TEST_F(KeptConnectionTest, ACallAnsweredWithAnAbendMayHaveCommitted) {
  CreateTable();
  // The build's own call runs without a limit; then the server runs the
  // calls with one that only the step W outlasts.
  StartBuildingServer(Database());
  Build(StepsSource(Session()));
  StopLaunchedProcess(server_);
  server_ = -1;
  StartBuildingServer(Database(), "call_timeout = 10\n");
  Outcome outcome = Steps("ICW", 1);
  EXPECT_EQ(outcome.sqlcode, kSqlcodeProcedureAbended);
  EXPECT_NE(outcome.note.find("ran out of time"), std::string::npos) << outcome.note;
  EXPECT_EQ(CommittedRows(), "1");
  Outcome again = Steps("I", 1);
  EXPECT_EQ(again.note, "sqlcode-803");
  EXPECT_EQ(CommittedRows(), "1");
}
TEST_F(KeptConnectionTest, AKeptConnectionIsHandedOverClean) { RunCleanHandOver(); }
TEST_F(KeptConnectionTest, ACallAfterARebuildRunsTheNewSql) { RunRebuild(); }

// What the guide tells a C caller: a NULL argument is a type with its
// low bit set and an indicator of -1, which the procedure reads in ind()
// (from 0, one per argument) and may set; a message comes back in
// sqlerrmc with its length in sqlerrml; a CHAR's sqllen is its buffer's
// length and a FLOAT is a C double.
TEST_F(KeptConnectionTest, ACallerPassesNullsAndGetsAMessageAsTheGuideSays) {
  StartBuildingServer(Database());
  Build(R"(Sub Price(qty As Long, unit As Double, label As String, ind() As Integer, sqlca As SqlcaRecord)
  If ind(0) < 0 Then
    sqlca.sqlcode = 100
    sqlca.sqlerrmc = "no quantity"
    sqlca.sqlerrml = Len("no quantity")
    Exit Sub
  End If
  unit = unit * qty
  label = "total of" & Str$(qty)
  ind(2) = 0
End Sub
)", "Price");
  struct Case {
    int16_t qtyIndicator;
    int32_t sqlcode;
    double unit;
    const char* label;
    int16_t labelIndicator;
    const char* message;
  };
  const Case cases[] = {{0, 0, 7.5, "total of 3", 0, ""}, {-1, 100, 2.5, "", -1, "no quantity"}};
  for (const Case& c : cases) {
    int32_t qty = 3;
    double unit = 2.5;
    char label[20];
    std::memset(label, 0, sizeof label);
    int16_t qtyIndicator = c.qtyIndicator, labelIndicator = -1;
    sqlca ca{};
    EXPECT_EQ(CallKeep("Price",
                       {sqlvar{kSqlTypeInteger + 1, 4, reinterpret_cast<char*>(&qty), &qtyIndicator, {}},
                        sqlvar{kSqlTypeFloat, 8, reinterpret_cast<char*>(&unit), nullptr, {}},
                        sqlvar{kSqlTypeChar + 1, sizeof label, label, &labelIndicator, {}}},
                       &ca),
              c.sqlcode);
    EXPECT_EQ(ca.sqlcode, c.sqlcode);
    EXPECT_EQ(std::string(ca.sqlerrmc, static_cast<size_t>(ca.sqlerrml)), c.message);
    EXPECT_EQ(unit, c.unit);
    EXPECT_EQ(std::string(label, strnlen(label, sizeof label)), c.label);
    EXPECT_EQ(std::count(label, label + sizeof label, '\0'), static_cast<long>(sizeof label - std::strlen(c.label)));
    EXPECT_EQ(labelIndicator, c.labelIndicator);
  }
}
TEST_F(KeptConnectionTest, AWorkersCallsRunOnTheConnectionItKeeps) { RunKeeping(); }

class KeptConnectionPostgresTest : public KeptConnectionTest {
protected:
  void SetUp() override {
    std::string port;
    cluster_ = PostgresClusterDirectory(&port);
    if (cluster_.empty()) GTEST_SKIP() << "no PostgreSQL server";
    KeptConnectionTest::SetUp();
    AddDataSource("tq5pg", PostgresDataSource(cluster_, port, kClusterAdministrator));
  }
  const char* Database() override { return "tq5pg"; }
  const SessionSql& Session() override { return kPostgresSession; }
  std::string cluster_;
};

TEST_F(KeptConnectionPostgresTest, ManyCallsOnOneWorkerKeepTheTransactionRule) { RunTransactionRule(); }
TEST_F(KeptConnectionPostgresTest, AKeptConnectionIsHandedOverClean) { RunCleanHandOver(); }
TEST_F(KeptConnectionPostgresTest, ACallAfterARebuildRunsTheNewSql) { RunRebuild(); }
TEST_F(KeptConnectionPostgresTest, AWorkersCallsRunOnTheConnectionItKeeps) { RunKeeping(); }

// A server restart between calls costs at most the one call that met the
// connection it ended; the calls after it run on a new connection.
TEST_F(KeptConnectionPostgresTest, ARestartOfTheServerCostsOneCallAtMost) {
  CreateTable();
  StartBuildingServer(Database());
  Build(StepsSource(Session()));
  const std::string worker = Call(probe_, "pid").text;
  ASSERT_EQ(Steps("I", 1).sqlcode, 0);
  ASSERT_EQ(std::system((std::string(PG_CLUSTER_SCRIPT " restart ") + cluster_ + " >/dev/null").c_str()), 0);
  int failed = 0;
  for (int v = 2; v <= 6; ++v) failed += Steps("I", v).sqlcode < 0 ? 1 : 0;
  EXPECT_LE(failed, 1);
  EXPECT_EQ(CommittedRows().substr(0, 1), "1");
  EXPECT_EQ(Steps("Q").n, 6 - failed);
  EXPECT_EQ(Call(probe_, "pid").text, worker);
}

}  // namespace
