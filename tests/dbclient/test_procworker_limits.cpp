// A worker of the procedure server and its limits: it ends with its
// server, answers a call whose work it committed, ends cleanly once a run
// was cut short, and neither descriptors, processor time nor an edited
// configuration file leave it serving calls it cannot serve. Each against a
// server of the test's own, with procedures of the probe library.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "dbclient/cliconnect.h"
#include "dbclient/clidiag.h"
#include "dbclient/executesql.h"
#include "dbclient/proccaller.h"
#include "dbclient/sqlcodes.h"
#include "dbclient/sqlprecompile.h"
#include "tests/dbclient/postgres_fixture.h"
#include "tests/dbclient/processwatch.h"
#include "tests/dbclient/procserver_fixture.h"
#include "tests/dbclient/sqlservices_scenario.h"

namespace {

using WorkerLimitsTest = ProcedureServerTest;
using WorkerLimitsPostgresTest = PostgresServerTest;

std::string Text(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

// Precompiles a package of the one statement into the database: its
// program id.
std::string PrecompileStatement(const char* name, const char* database, const char* statement) {
  sqlca ca{};
  char programId[kSqlaProgramIdLength + 1] = {};
  EXPECT_EQ(sqlainit(name, database, nullptr, 0, "", nullptr, 0, programId, &ca), 0) << ca.sqlerrmc;
  sqla_task* tasks = nullptr;
  int32_t count = 0;
  EXPECT_EQ(sqlacmpl(statement, 1, &tasks, &count, &ca), 0) << ca.sqlerrmc;
  std::free(tasks);
  EXPECT_EQ(sqlafini(1, &ca), 0) << ca.sqlerrmc;
  return programId;
}

// A BASIC procedure that upper-cases its text, or on "spin" says so and
// builds texts for ever (a run cut short leaves one behind).
constexpr char kSpinningStretch[] = R"(Type Ca
  id As String * 8
  bc As Long
  code As Long
End Type

Sub Stretch(s As String, ind() As Integer, ca As Ca)
  Dim t As String
  If InStr(s, "spin") = 1 Then
    Print "spinning"
    Do
      t = t & UCase$(s) & Str$(Len(t))
      If Len(t) > 100000 Then t = ""
    Loop
  End If
  s = UCase$(s)
End Sub
)";

// A server killed outright (the OOM killer, an administrator) takes its
// workers with it, a running call's among them, and what their procedures
// started; the caller of that call is answered by the closed connection.
TEST_F(WorkerLimitsTest, WorkersAndWhatTheyStartedEndWithAKilledServer) {
  StartServer("workers = 2\ncall_timeout = 0\n");
  std::atomic<pid_t> started{0};
  Answer looped{};
  std::thread caller([&] {
    started = std::atoi(Call(probe_, "spawn-sleep").text.c_str());
    looped = Call(probe_, "loop");
  });
  ASSERT_TRUE(Eventually([&] { return started.load() != 0; }));
  ASSERT_GT(started.load(), 0);
  usleep(300 * 1000);  // the loop runs
  std::vector<pid_t> workers = ProcessChildren(server_);
  ASSERT_FALSE(workers.empty());
  kill(server_, SIGKILL);
  waitpid(server_, nullptr, 0);
  server_ = -1;
  auto allEnded = [&] {
    for (pid_t worker : workers)
      if (!ProcessEnded(worker)) return false;
    return ProcessEnded(started);
  };
  bool ended = Eventually(allEnded, std::chrono::seconds(30));
  EXPECT_TRUE(ended);
  if (!ended) {
    for (pid_t worker : workers) kill(-worker, SIGKILL);
    kill(started, SIGKILL);
  }
  caller.join();
  EXPECT_NE(looped.code, 0);
}

// A procedure that cleared its worker's parent-death signal ends all the
// same with a server killed outright: the guard of the worker's process
// group watches the server too.
TEST_F(WorkerLimitsTest, AWorkerWithoutItsParentDeathSignalEndsWithAKilledServer) {
  StartServer("workers = 2\ncall_timeout = 0\n");
  const std::string pidFile = directory_ + "/worker";
  std::thread caller([&] { Call(probe_, "no-parent-death:" + pidFile); });
  pid_t worker = 0;
  EXPECT_TRUE(Eventually([&] { return (std::ifstream(pidFile) >> worker) && worker > 0; }));
  kill(server_, SIGKILL);
  waitpid(server_, nullptr, 0);
  server_ = -1;
  const bool ended = worker > 0 && Eventually([&] { return ProcessEnded(worker); }, std::chrono::seconds(30));
  if (!ended && worker > 0) kill(worker, SIGKILL);
  caller.join();
  EXPECT_TRUE(ended);
}

// A stop whose SIGTERM reaches the worker after the run ended, as its work
// is committed, waits until the call is answered: the caller learns that
// its work was done, and the worker ends after the reply. The same on a
// worker that ran BASIC before, whose run guard hands the signal on.
class WorkerStopTest : public ProcedureServerTest {
protected:
  void StopAsTheRunEnds(bool basicBefore);
};

void WorkerStopTest::StopAsTheRunEnds(bool basicBefore) {
  if (basicBefore) BuildBasicProcedure(kSpinningStretch);
  CreateItemsTable("stopping");
  std::string programId = PrecompileStatement("STOPEND", "stopping", "INSERT INTO items (id) VALUES (1)");
  StartServer(std::string(kBasicEnvironment) + "workers = 2\nstop_grace = 10\n");
  if (basicBefore) {
    ASSERT_EQ(CallStretch("abc"), "ABC");
  }
  SetProcedureCallDatabase("stopping");
  Answer answer = Call(probe_, "stop-at-end:embedded:" + programId + ":1");
  EXPECT_EQ(answer.code, 0) << Text(answer.ca.sqlerrmc, sizeof answer.ca.sqlerrmc);
  EXPECT_EQ(answer.text, "0");
  EXPECT_EQ(CommittedItems("stopping"), "1");
  int status = 0;
  EXPECT_TRUE(Eventually([&] { return waitpid(server_, &status, WNOHANG) == server_; }));
  server_ = -1;
}

TEST_F(WorkerStopTest, AStopAsTheRunEndsLetsTheCommittedCallBeAnswered) { StopAsTheRunEnds(false); }
TEST_F(WorkerStopTest, AStopAsABasicWorkersRunEndsLetsTheCommittedCallBeAnswered) { StopAsTheRunEnds(true); }

// A stop's SIGTERM ends a run at its next safe point: the worker answers
// its caller and ends by the stop, without its exit handlers (under the
// sanitizers, no leak check runs).
TEST_F(WorkerLimitsTest, AWorkerWhoseRunAStopEndedAnswersAndEndsWithoutItsExitHandlers) {
  BuildBasicProcedure(kSpinningStretch);
  StartServer(std::string(kBasicEnvironment) + "workers = 2\ncall_timeout = 20\n");
  std::atomic<pid_t> worker{0};
  std::string spun;
  // A caller's calls run on one worker.
  std::thread caller([&] {
    EXPECT_EQ(CallStretch("abc"), "ABC");
    worker = std::atoi(Call(probe_, "pid").text.c_str());
    spun = CallStretch("spin");
  });
  ASSERT_TRUE(Eventually([&] { return worker.load() != 0; }));
  EXPECT_TRUE(Eventually([&] { return ServerLog().find(" printed: spinning") != std::string::npos; }));
  kill(worker, SIGTERM);
  caller.join();
  EXPECT_EQ(spun.rfind("error -1131 1561 signal SIGTERM", 0), 0u) << spun;
  EXPECT_TRUE(Eventually([&] { return ProcessEnded(worker); }));
  EXPECT_EQ(CallStretch("def"), "DEF");
  EXPECT_EQ(ServerLog().find("LeakSanitizer"), std::string::npos) << ServerLog();
}

// A BASIC procedure that says it loops, then loops reading Timer or
// appending to a text until it is stopped.
constexpr char kLoopingStretch[] = R"(Type Ca
  id As String * 8
  bc As Long
  code As Long
End Type

Sub Stretch(s As String, ind() As Integer, ca As Ca)
  Dim t As String, started As Double
  Print "looping"
  If InStr(s, "timer") = 1 Then
    started = Timer
    Do While Timer - started < 100000
    Loop
  End If
  Do
    t = t & UCase$(s) & Str$(Len(t))
    If Len(t) > 100000 Then t = ""
  Loop
End Sub
)";

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// SIGTERM to a worker whose run reads the clock or allocates, wherever it
// strikes, ends the run at a safe point: every round is answered 1561
// with the signal and the procedure, the worker ends, and nothing is left
// half done (no lock held for ever, no heap damaged).
TEST_F(WorkerLimitsTest, AStopEndsALoopingRunEveryTime) {
  BuildBasicProcedure(kLoopingStretch);
  // call_timeout only bounds a run the stop did not end.
  StartServer(std::string(kBasicEnvironment) + "workers = 2\ncall_timeout = 30\n");
  size_t rounds = 0;
  for (const char* loop : {"timer", "append"}) {
    for (int round = 0; round < 20; ++round) {
      SCOPED_TRACE(std::string(loop) + " " + std::to_string(round));
      std::atomic<pid_t> worker{0};
      std::string answer;
      std::thread caller([&] {
        worker = std::atoi(Call(probe_, "pid").text.c_str());
        answer = CallStretch(loop);
      });
      ++rounds;
      EXPECT_TRUE(Eventually([&] { return Occurrences(ServerLog(), " printed: looping") >= rounds; }));
      if (worker.load() > 0) kill(worker, SIGTERM);
      caller.join();
      EXPECT_EQ(answer, "error -1131 1561 signal SIGTERM in Stretch (Terminated)") << ServerLog();
      EXPECT_TRUE(Eventually([&] { return ProcessEnded(worker); }));
    }
  }
  const std::string log = ServerLog();
  EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
  EXPECT_EQ(log.find("malloc"), std::string::npos) << log;
}

// A procedure that leaves its worker no descriptor ends that worker after
// its call: the calls after it, BASIC ones that load libraries and files,
// run on another.
TEST_F(WorkerLimitsTest, AWorkerLeftWithoutDescriptorsEndsAfterItsCall) {
  BuildBasicProcedure(kSpinningStretch);
  StartServer(std::string(kBasicEnvironment) + "workers = 2\n");
  // Each caller (a thread) on a connection of its own: the first one's
  // ends with it, which frees its worker for the next caller.
  pid_t worker = 0;
  std::thread([&] {
    worker = std::atoi(Call(probe_, "pid").text.c_str());
    Answer used = Call(probe_, "descriptors");
    EXPECT_EQ(used.code, 0);
    EXPECT_NE(used.text.find("Too many open files"), std::string::npos) << used.text;
  }).join();
  ASSERT_GT(worker, 0);
  EXPECT_TRUE(Eventually([worker] { return ProcessEnded(worker); }));
  EXPECT_NE(ServerLog().find("the worker ends: its calls left open descriptors up to number "), std::string::npos)
      << ServerLog();
  std::thread([this] {
    EXPECT_EQ(CallStretch("abc"), "ABC") << ServerLog();
    EXPECT_EQ(CallStretch("def"), "DEF") << ServerLog();
  }).join();
}

// worker_cpu is each call's: calls that together use more than it run on
// one worker; a call that uses it up ends its worker, and its caller and
// the log are told which limit it passed.
TEST_F(WorkerLimitsTest, WorkerCpuIsTheBudgetOfEachCall) {
  StartServer("workers = 2\nworker_cpu = 1\ncall_timeout = 30\n");
  std::string worker = Call(probe_, "pid").text;
  for (int i = 0; i < 6; ++i) {
    Answer spun = Call(probe_, "spin:300");
    ASSERT_EQ(spun.code, 0) << i << ": " << Text(spun.ca.sqlerrmc, sizeof spun.ca.sqlerrmc);
  }
  EXPECT_EQ(Call(probe_, "pid").text, worker);
  Answer looped = Call(probe_, "loop");
  EXPECT_EQ(looped.code, kSqlcodeProcedureAbended);
  const std::string limit = "the call used up its processor time (worker_cpu 1 s)";
  EXPECT_EQ(Text(looped.ca.sqlerrmc, sizeof looped.ca.sqlerrmc), limit);
  EXPECT_NE(ServerLog().find(limit), std::string::npos) << ServerLog();
  EXPECT_NE(Call(probe_, "pid").text, worker);
}

// A worker started after the configuration file was edited or removed has
// the configuration the server started with.
TEST_F(WorkerLimitsTest, NewWorkersHaveTheConfigurationTheServerStartedWith) {
  StartServer("workers = 2\n");
  const std::string config = directory_ + "/tq5srv.conf";
  std::string other = directory_ + "/other";
  std::filesystem::create_directory(other);
  EXPECT_EQ(Call(probe_, "env:KEEP_ME").text, "kept");
  for (bool removed : {false, true}) {
    SCOPED_TRACE(removed ? "removed" : "edited");
    if (removed)
      std::filesystem::remove(config);
    else
      std::ofstream(config) << "procedure_dir = " << other << "\nworker_memory = 16M\n";
    std::string worker = Call(probe_, "pid").text;
    EXPECT_EQ(Call(probe_, "crash").code, kSqlcodeProcedureAbended);
    Answer kept = Call(probe_, "env:KEEP_ME");
    EXPECT_EQ(kept.code, 0) << Text(kept.ca.sqlerrmc, sizeof kept.ca.sqlerrmc);
    EXPECT_EQ(kept.text, "kept");
    EXPECT_NE(Call(probe_, "pid").text, worker);
  }
}

// A run that failed and whose rollback failed too (its connection was
// cut) is answered with its own failure. (A connection whose statements
// the server prepared would learn of the cut when they are freed, before
// the rollback, which then has nothing to do.)
TEST_F(WorkerLimitsPostgresTest, ARollbackThatFailsLeavesTheRunsOwnFailure) {
  std::string port;
  std::string cluster = PostgresClusterDirectory(&port);
  AddDataSource("tq5pgcut",
                PostgresDataSource(cluster, port, std::string(kClusterAdministrator) + "UseServerSidePrepare=0\n"));
  int16_t result = 0;
  ExecuteSQL("DROP TABLE IF EXISTS cutitems", &result, "tq5pgcut");
  ASSERT_EQ(ExecuteSQL("CREATE TABLE cutitems (id INTEGER)", &result, "tq5pgcut"), nullptr) << CliDiagnosticBuffer();
  std::string programId = PrecompileStatement("CUTEND", "tq5pgcut", "INSERT INTO cutitems (id) VALUES (1)");
  StartServer();
  SetProcedureCallDatabase("tq5pgcut");
  Answer cut = Call(probe_, "cut:" + programId + ":1");
  EXPECT_EQ(cut.text, "0");
  EXPECT_EQ(cut.code, -438) << ServerLog();
  EXPECT_EQ(Text(cut.ca.sqlerrmc, sizeof cut.ca.sqlerrmc), "the procedure's own failure");
  SQLHENV environment = nullptr;
  SQLHDBC connection = nullptr;
  ASSERT_EQ(ConnectDatabase(&environment, &connection, "tq5pgcut"), nullptr);
  EXPECT_EQ(QueryText(connection, "SELECT COUNT(*) FROM cutitems"), "0");
  EXPECT_EQ(DisconnectDatabase(environment, connection), nullptr);
}

}  // namespace
