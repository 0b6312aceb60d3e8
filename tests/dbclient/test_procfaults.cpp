// The procedure server under faults of its workers and procedures, and
// when it is stopped: each against a server of the test's own, with
// procedures of the probe library that fault on purpose.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "dbclient/sqlcodes.h"
#include "tests/dbclient/processwatch.h"
#include "tests/dbclient/procserver_fixture.h"
#include "tests/dbclient/rawcaller.h"

namespace {

namespace fs = std::filesystem;

std::string Text(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

using ProcedureFaultTest = ProcedureServerTest;

// A program that a procedure starts holds none of its worker's channels to
// the server: the worker's end is seen at once, and the program ends with
// its worker.
TEST_F(ProcedureFaultTest, AProgramAProcedureStartedHidesNotItsWorkersEndAndEndsWithIt) {
  // A descriptor that the server inherited from whoever started it (high,
  // where no descriptor of the worker's own lies).
  int opened = open("/dev/null", O_RDONLY);
  ASSERT_GE(opened, 0);
  int inherited = fcntl(opened, F_DUPFD, 251);
  close(opened);
  ASSERT_GE(inherited, 0);
  // A limit that only a worker's end that goes unseen reaches.
  StartServer("workers = 2\ncall_timeout = 20\n");
  close(inherited);
  EXPECT_EQ(Call(probe_, "fd:3").text, "cloexec");
  EXPECT_EQ(Call(probe_, "fd:4").text, "cloexec");
  EXPECT_EQ(Call(probe_, "fd:" + std::to_string(inherited)).text, "closed");
  // A program that holds the worker's channels by a descriptor of its own
  // hides its end no more.
  for (const char* spawn : {"spawn-sleep", "spawn-sleep-holding"}) {
    SCOPED_TRACE(spawn);
    std::string worker = Call(probe_, "pid").text;
    pid_t child = std::atoi(Call(probe_, spawn).text.c_str());
    ASSERT_GT(child, 0);
    Answer crashed = Call(probe_, "crash");
    EXPECT_EQ(crashed.code, kSqlcodeProcedureAbended);
    EXPECT_EQ(Text(crashed.ca.sqlerrmc, sizeof crashed.ca.sqlerrmc), "the worker that ran the call ended");
    EXPECT_TRUE(Eventually([child] { return ProcessEnded(child); }));
    kill(child, SIGKILL);
    EXPECT_NE(Call(probe_, "pid").text, worker);
  }
}

// A stop ends the server while a procedure ignores SIGTERM: the socket
// goes first, a waiting caller and the running ones get their answers, and
// the stubborn workers are killed after the grace.
TEST_F(ProcedureFaultTest, AStopEndsTheServerWhateverItsProceduresDoAndAnswersEveryCaller) {
  StartServer("workers = 2\ncall_timeout = 0\nstop_grace = 1\n");
  std::vector<std::string> pidFiles = {directory_ + "/stubborn1", directory_ + "/stubborn2"};
  std::vector<Answer> stubborn(2);
  std::vector<std::thread> callers;
  for (int i = 0; i < 2; ++i)
    callers.emplace_back([this, &stubborn, &pidFiles, i] { stubborn[i] = Call(probe_, "stubborn:" + pidFiles[i]); });
  std::vector<pid_t> workers;
  for (const std::string& file : pidFiles) {
    pid_t pid = 0;
    EXPECT_TRUE(Eventually([&] { return (std::ifstream(file) >> pid) && pid > 0; }));
    workers.push_back(pid);
  }
  // A caller that waits for a worker.
  int waiting = ConnectToServer();
  EXPECT_GE(waiting, 0);
  std::string request = CallRequest(probe_, nullptr, nullptr);
  if (waiting >= 0) {
    EXPECT_EQ(write(waiting, request.data(), request.size()), static_cast<ssize_t>(request.size()));
  }

  kill(server_, SIGTERM);
  int status = -1;
  bool ended = Eventually([&] { return waitpid(server_, &status, WNOHANG) == server_; });
  if (!ended) {
    kill(server_, SIGKILL);
    waitpid(server_, nullptr, 0);
  }
  server_ = -1;
  // What the test started ends whatever the server did.
  for (pid_t worker : workers)
    if (worker > 0) kill(worker, SIGKILL);
  for (std::thread& caller : callers) caller.join();
  ASSERT_TRUE(ended) << ServerLog();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_FALSE(fs::exists(ProcedureServerSocketPath()));
  for (const Answer& answer : stubborn) {
    EXPECT_EQ(answer.code, kSqlcodeProcedureAbended);
    EXPECT_EQ(Text(answer.ca.sqlerrmc, sizeof answer.ca.sqlerrmc), "the server is stopping");
  }
  sqlca ca;
  ASSERT_TRUE(ReadCallReply(waiting, &ca, std::chrono::seconds(1)));
  EXPECT_EQ(ca.sqlcode, kSqlcodeServerBusy);
  EXPECT_EQ(Text(ca.sqlerrmc, sizeof ca.sqlerrmc), "the server is stopping");
  close(waiting);
  EXPECT_EQ(Call(probe_, "echo:after").code, kSqlcodeServerNotStarted);
  EXPECT_NE(ServerLog().find("killed"), std::string::npos) << ServerLog();
}

// A procedure that used up the worker's memory and returned leaves a
// worker that would fail the calls after it: the worker ends after the
// call, and the next call gets another.
#ifndef TQ5_ADDRESS_SANITIZED
TEST_F(ProcedureFaultTest, AWorkerThatUsedUpItsMemoryEndsAfterItsCall) {
  StartServer("workers = 2\nworker_memory = 64M\n");
  std::string worker = Call(probe_, "pid").text;
  Answer exhausted = Call(probe_, "exhaust");
  EXPECT_EQ(exhausted.code, 0) << exhausted.ca.sqlerrmc;
  EXPECT_EQ(exhausted.text, "exhausted");
  EXPECT_NE(Call(probe_, "pid").text, worker);
  EXPECT_EQ(Call(probe_, "echo:after").text, "AFTER");
  EXPECT_NE(ServerLog().find("worker_memory"), std::string::npos) << ServerLog();
}

// A worker whose library cannot be mapped for want of memory ends, and its
// caller learns why: the next call gets a worker with room.
TEST_F(ProcedureFaultTest, AWorkerThatCannotLoadALibraryForMemoryEndsAndSaysWhy) {
  fs::copy_file(TESTPROCS_BIG, procs_ + "/libtq5big.so");
  StartServer("workers = 2\nworker_memory = 16M\n");
  std::string worker = Call(probe_, "pid").text;
  // Less than the large library needs, more than the worker keeps free.
  EXPECT_EQ(Call(probe_, "squeeze:" + std::to_string(256 + 16 * 1024 / 8)).text, "squeezed");
  EXPECT_EQ(Call(probe_, "pid").text, worker);
  Answer refused = Call(procs_ + "/tq5big!probe", "echo:big");
  EXPECT_EQ(refused.code, kSqlcodeProcedureAbended);
  EXPECT_NE(Text(refused.ca.sqlerrmc, sizeof refused.ca.sqlerrmc).find("libtq5big.so"), std::string::npos)
      << refused.ca.sqlerrmc;
  EXPECT_EQ(Call(procs_ + "/tq5big!probe", "echo:big").text, "BIG");
  EXPECT_NE(Call(probe_, "pid").text, worker);
  EXPECT_NE(ServerLog().find("the worker ends"), std::string::npos) << ServerLog();
}

// An allocation that fails for want of memory ends the worker, whatever
// the procedure makes of it, and its caller learns why.
TEST_F(ProcedureFaultTest, AWorkerWhoseAllocationFailedForMemoryEndsAndSaysWhy) {
  StartServer("workers = 2\nworker_memory = 64M\n");
  std::string worker = Call(probe_, "pid").text;
  Answer failed = Call(probe_, "new-until-none");
  EXPECT_EQ(failed.code, kSqlcodeProcedureAbended);
  EXPECT_EQ(Text(failed.ca.sqlerrmc, sizeof failed.ca.sqlerrmc), "the worker ran out of memory (worker_memory 64 MiB)");
  EXPECT_NE(Call(probe_, "pid").text, worker);
}
#endif

// What a procedure prints goes to the server's log, a line for each line
// with the caller and the procedure; the server's standard output stays
// empty.
TEST_F(ProcedureFaultTest, WhatAProcedurePrintsGoesToTheLogWithTheCallerAndTheProcedure) {
  StartServer();
  EXPECT_EQ(Call(probe_, "print:hello from the probe").text, "printed");
  std::string call = "the call of " + probe_ + " by " + UserName(geteuid()) + " printed: ";
  EXPECT_TRUE(Eventually([&] { return ServerLog().find(call + "second line\n") != std::string::npos; }))
      << ServerLog();
  EXPECT_NE(ServerLog().find(call + "hello from the probe\n"), std::string::npos) << ServerLog();
  std::ifstream output(directory_ + "/tq5srv.log.stdout");
  std::string printed((std::istreambuf_iterator<char>(output)), std::istreambuf_iterator<char>());
  EXPECT_EQ(printed, "");
}

// A procedure that fails with a run-time error that no handler takes, or
// shows a message box (which a procedure has nobody to show to: it fails
// too).
constexpr char kTalkativeStretch[] = R"(Type Ca
  id As String * 8
  bc As Long
  code As Long
End Type

Sub Stretch(s As String, ind() As Integer, ca As Ca)
  If s = "fail" Then Error 11
  MsgBox "a box from Stretch"
End Sub
)";

// What BASIC procedures and their builds print (message boxes, run-time
// errors, compile errors) goes to the log, never to standard output.
TEST_F(ProcedureFaultTest, MessageBoxesRunTimeErrorsAndFailedBuildsGoToTheLog) {
  BuildBasicProcedure(kTalkativeStretch);
  StartServer(kBasicEnvironment);
  EXPECT_EQ(CallStretch("fail").rfind("error -1131", 0), 0u);
  EXPECT_EQ(CallStretch("box").rfind("error -1131", 0), 0u);
  std::string call = "the call of " + stretch() + " by " + UserName(geteuid()) + " printed: MsgBox";
  EXPECT_TRUE(Eventually([&] { return ServerLog().find(call) != std::string::npos; })) << ServerLog();
  EXPECT_NE(ServerLog().find("a box from Stretch"), std::string::npos) << ServerLog();
  std::ifstream output(directory_ + "/tq5srv.log.stdout");
  std::string printed((std::istreambuf_iterator<char>(output)), std::istreambuf_iterator<char>());
  EXPECT_EQ(printed, "");
  // A build's compile errors, as the build service in a worker prints
  // them, are lines of the log.
  std::ofstream(procs_ + "/broken.bas") << "Sub Stretch(s As String, ind() As Integer, ca As Ca)\n  s = \n";
  std::string built;
  EXPECT_FALSE(BuildWithDorvik(procs_, "broken", "Stretch", "broken.bas", &built));
  std::string log = built.substr(built.find("--- the procedure server's log"));
  EXPECT_NE(log.find(" printed: "), std::string::npos) << built;
}

}  // namespace
