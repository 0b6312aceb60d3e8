// The procedure server under faults of its workers and procedures, and
// when it is stopped: each against a server of the test's own, with
// procedures of the probe library that fault on purpose.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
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

class ProcedureFaultTest : public ProcedureServerTest {
protected:
  // Sends a request on the caller's connection and closes it while the
  // worker that serves the caller is frozen, so that the worker cannot
  // read the request before the hang-up: the call never runs, the drop is
  // logged, and the worker serves on.
  void ExpectARequestHungUpOnNeverRuns(int connection, pid_t worker);
};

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
    EXPECT_EQ(Text(crashed.ca.sqlerrmc, sizeof crashed.ca.sqlerrmc),
              std::string("the worker that ran the call ") + kCrashEnd);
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
  // Each failed answer is logged with the call, the code and the text.
  const std::string log = ServerLog();
  EXPECT_NE(log.find("killed"), std::string::npos) << log;
  const std::string user = UserName(geteuid());
  EXPECT_NE(log.find("answered a call by " + user + " waiting for a worker: SQLCODE -1040, the server is stopping"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("answered the call of " + probe_ + " by " + user + ": SQLCODE -1131, the server is stopping"),
            std::string::npos)
      << log;
}

// Workers start from the program the server started from, held open: a
// program file removed since (an uninstall, an upgrade that deletes first)
// stops no worker from starting, and one put in its place is not run.
TEST_F(ProcedureFaultTest, WorkersStartFromTheServersProgramThoughItsFileWasRemovedOrReplaced) {
  // A copy of the server's program, beside the libraries it finds by its
  // own place.
  const fs::path built(TQ5SRV_PROGRAM);
  const fs::path copy = fs::path(directory_) / "installed";
  fs::create_directories(copy / "bin");
  fs::create_directory_symlink(built.parent_path().parent_path() / "dll", copy / "dll");
  const fs::path program = copy / "bin" / "tq5srv";
  fs::copy_file(built, program);
  StartServer("workers = 2\nrequest_timeout = 2\n", program.string());
  // Removed before the first worker starts.
  fs::remove(program);
  Answer removed = Call(probe_, "echo:removed");
  EXPECT_EQ(removed.code, 0) << Text(removed.ca.sqlerrmc, sizeof removed.ca.sqlerrmc) << ServerLog();
  EXPECT_EQ(removed.text, "REMOVED");
  // A program in its place that is no server is not what the next worker
  // runs.
  std::ofstream(program) << "#!/bin/sh\nexit 3\n";
  fs::permissions(program, fs::perms::owner_all);
  const std::string first = Call(probe_, "pid").text;
  EXPECT_EQ(Call(probe_, "crash").code, kSqlcodeProcedureAbended);
  Answer replaced = Call(probe_, "pid");
  EXPECT_EQ(replaced.code, 0) << Text(replaced.ca.sqlerrmc, sizeof replaced.ca.sqlerrmc) << ServerLog();
  EXPECT_NE(replaced.text, first);
}

// A procedure that moves its worker into another process group is ended
// all the same when its call runs out of time: the server kills the worker
// itself, never waits for it without bound, and answers on; a stop then
// ends the server.
TEST_F(ProcedureFaultTest, AWorkerThatLeftItsProcessGroupIsEndedAndTheServerAnswersOn) {
  setenv("TQ5CALLWAIT", "30", 1);
  StartServer("workers = 2\ncall_timeout = 1\n");
  const std::string pidFile = directory_ + "/left";
  Answer left = Call(probe_, "leave-group:" + pidFile);
  pid_t worker = 0;
  EXPECT_TRUE((std::ifstream(pidFile) >> worker) && worker > 0);
  EXPECT_EQ(left.code, kSqlcodeProcedureAbended);
  EXPECT_EQ(Text(left.ca.sqlerrmc, sizeof left.ca.sqlerrmc), "the call ran out of time (1 s)");
  EXPECT_EQ(Call(probe_, "echo:after").text, "AFTER");
  EXPECT_TRUE(Eventually([&] { return ProcessEnded(worker); }));
  kill(server_, SIGTERM);
  bool ended = Eventually([&] { return waitpid(server_, nullptr, WNOHANG) == server_; });
  if (!ended) kill(server_, SIGKILL);
  if (worker > 0 && !ProcessEnded(worker)) kill(worker, SIGKILL);
  if (!ended) waitpid(server_, nullptr, 0);
  server_ = -1;
  unsetenv("TQ5CALLWAIT");
  EXPECT_TRUE(ended) << ServerLog();
}

// A TQ5CALLWAIT that is no number of seconds in its range refuses the
// call, saying so, rather than meaning the default.
TEST_F(ProcedureFaultTest, ACallWaitOutsideItsRangeIsRefused) {
  StartServer();
  for (const char* wait : {"abc", "0", "-5", "604801", "99999999999999999999"}) {
    SCOPED_TRACE(wait);
    setenv("TQ5CALLWAIT", wait, 1);
    Answer refused = Call(probe_, "pid");
    EXPECT_EQ(refused.code, kSqlcodeRequestRefused);
    EXPECT_EQ(Text(refused.ca.sqlerrmc, sizeof refused.ca.sqlerrmc), "TQ5CALLWAIT must be 1 to 604800 seconds");
  }
  setenv("TQ5CALLWAIT", "604800", 1);
  EXPECT_EQ(Call(probe_, "echo:in range").text, "IN RANGE");
  unsetenv("TQ5CALLWAIT");
}

// The inotify watches the process holds, from its descriptors' information.
size_t InotifyWatches(pid_t pid) {
  size_t count = 0;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fdinfo")) {
    std::ifstream info(entry.path());
    for (std::string line; std::getline(info, line);)
      if (line.rfind("inotify wd:", 0) == 0) ++count;
  }
  return count;
}

// A call of a library outside the procedure directories is refused before
// its worker watches the library's path: calls naming many directories
// leave the worker no watch of theirs.
TEST_F(ProcedureFaultTest, CallsOfLibrariesElsewhereLeaveTheWorkerNoWatches) {
  StartServer("workers = 2\n");
  const std::string worker = Call(probe_, "pid").text;
  const size_t before = InotifyWatches(std::atoi(worker.c_str()));
  for (int i = 0; i < 300; ++i) {
    const std::string elsewhere = directory_ + "/elsewhere/d" + std::to_string(i);
    fs::create_directories(elsewhere);
    std::ofstream(elsewhere + "/libtq5testprocs.so") << "not a library";
    Answer refused = Call(elsewhere + "/tq5testprocs!probe", "pid");
    ASSERT_EQ(refused.code, kSqlcodeProcedurePathRefused) << i;
  }
  EXPECT_EQ(Call(probe_, "pid").text, worker);
  EXPECT_LE(InotifyWatches(std::atoi(worker.c_str())), before + 2);
}

void ProcedureFaultTest::ExpectARequestHungUpOnNeverRuns(int connection, pid_t worker) {
  // Frozen before its record reads that its last reply went, the worker
  // would be busy with a call whose caller hung up, which the server ends.
  ASSERT_TRUE(Eventually([&] { return WorkerWaits(worker); }));
  // The stop comes a moment after the signal is sent.
  kill(worker, SIGSTOP);
  char state = 0;
  pid_t parent = 0;
  ASSERT_TRUE(Eventually([&] { return ProcessStat(worker, &state, &parent) && state == 'T'; }));
  const std::string lateRequest = CommandRequest(probe_, "print:ran after the hang-up");
  EXPECT_EQ(write(connection, lateRequest.data(), lateRequest.size()), static_cast<ssize_t>(lateRequest.size()));
  close(connection);
  kill(worker, SIGCONT);
  EXPECT_TRUE(Eventually([&] { return ServerLog().find("did not run: the caller hung up") != std::string::npos; }))
      << ServerLog();
  EXPECT_EQ(Call(probe_, "echo:after").text, "AFTER");
  EXPECT_FALSE(ProcessEnded(worker));
  const std::string log = ServerLog();
  EXPECT_EQ(log.find("printed: ran"), std::string::npos) << log;
}

// A caller that closes its connection after sending its request gave up
// on the call (its TQ5CALLWAIT ran out, say: it was answered that there
// was no answer): the call never runs, whether it waited for a worker or
// its worker reads it after the hang-up; the drop is logged.
TEST_F(ProcedureFaultTest, ACallWhoseCallerHungUpNeverRuns) {
  StartServer("workers = 2\n");
  const std::string release = directory_ + "/release";
  // A caller whose calls one worker serves on its connection.
  int kept = ConnectToServer();
  ASSERT_GE(kept, 0);
  const std::string pidRequest = CommandRequest(probe_, "pid");
  ASSERT_EQ(write(kept, pidRequest.data(), pidRequest.size()), static_cast<ssize_t>(pidRequest.size()));
  sqlca ca;
  ASSERT_TRUE(ReadCallReply(kept, &ca));
  // Its call and another caller's hold both workers, while a third caller
  // waits for one.
  std::thread holder([&] {
    const std::string awaiting = CommandRequest(probe_, "await:" + release);
    EXPECT_EQ(write(kept, awaiting.data(), awaiting.size()), static_cast<ssize_t>(awaiting.size()));
    sqlca answered;
    EXPECT_TRUE(ReadCallReply(kept, &answered));
  });
  std::thread other([&] { EXPECT_EQ(Call(probe_, "await:" + release + "2").text, "released"); });
  pid_t worker = 0, otherWorker = 0;
  EXPECT_TRUE(Eventually([&] { return (std::ifstream(release + ".started") >> worker) && worker > 0; }));
  EXPECT_TRUE(Eventually([&] { return (std::ifstream(release + "2.started") >> otherWorker) && otherWorker > 0; }));
  const std::string queuedRequest = CommandRequest(probe_, "print:ran while waiting");
  int queued = ConnectToServer();
  ASSERT_GE(queued, 0);
  EXPECT_EQ(write(queued, queuedRequest.data(), queuedRequest.size()), static_cast<ssize_t>(queuedRequest.size()));
  close(queued);
  EXPECT_TRUE(Eventually([&] { return ServerLog().find("waiting for a worker: the caller hung up") != std::string::npos; }))
      << ServerLog();
  std::ofstream(release) << "go";
  std::ofstream(release + "2") << "go";
  holder.join();
  other.join();
  // The first caller's worker waits for its next request; frozen, it
  // cannot read the request before its caller hangs up.
  ASSERT_GT(worker, 0);
  ExpectARequestHungUpOnNeverRuns(kept, worker);
}

// The same while the worker that serves the caller waits for its next
// request, with no other caller about to have the server take the worker
// back: the worker sees the hang-up with the request, the call never runs,
// and the worker serves on.
TEST_F(ProcedureFaultTest, ARequestWhoseCallerHungUpWhileItsWorkerWaitedNeverRuns) {
  StartServer("workers = 2\n");
  const std::string release = directory_ + "/release";
  int kept = ConnectToServer();
  ASSERT_GE(kept, 0);
  const std::string awaiting = CommandRequest(probe_, "await:" + release);
  ASSERT_EQ(write(kept, awaiting.data(), awaiting.size()), static_cast<ssize_t>(awaiting.size()));
  pid_t worker = 0;
  ASSERT_TRUE(Eventually([&] { return (std::ifstream(release + ".started") >> worker) && worker > 0; }));
  std::ofstream(release) << "go";
  sqlca ca;
  ASSERT_TRUE(ReadCallReply(kept, &ca)) << ServerLog();
  // Asleep, the worker is in its wait; frozen there, it cannot read the
  // next request before its caller hangs up.
  char state = 0;
  pid_t parent = 0;
  ASSERT_TRUE(Eventually([&] { return ProcessStat(worker, &state, &parent) && state == 'S'; }));
  ExpectARequestHungUpOnNeverRuns(kept, worker);
}

// A hang-up (the terminal of a server started in the background closed)
// stops the server as SIGTERM does: the socket goes, the stop is logged,
// and it exits with status 0.
TEST_F(ProcedureFaultTest, AHangUpStopsTheServerAsATermDoes) {
  StartServer();
  EXPECT_EQ(Call(probe_, "echo:before").text, "BEFORE");
  kill(server_, SIGHUP);
  int status = -1;
  ASSERT_TRUE(Eventually([&] { return waitpid(server_, &status, WNOHANG) == server_; })) << ServerLog();
  server_ = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_FALSE(fs::exists(ProcedureServerSocketPath()));
  EXPECT_NE(ServerLog().find("stopping"), std::string::npos) << ServerLog();
}

// A worker frozen between two calls of the caller it serves (stopped, a
// debugger, a frozen cgroup) leaves the caller's next request unread: at
// the request timeout the worker is ended and the caller answered; the
// next call gets another worker.
TEST_F(ProcedureFaultTest, AWorkerFrozenBetweenCallsIsEndedAtTheRequestTimeout) {
  StartServer("workers = 2\nrequest_timeout = 1\ncall_timeout = 30\n");
  // A caller of its own connection, served by the server's first worker.
  int fd = ConnectToServer();
  ASSERT_GE(fd, 0);
  const std::string request = CallRequest(probe_, nullptr, nullptr);
  ASSERT_EQ(write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
  sqlca ca;
  ASSERT_TRUE(ReadCallReply(fd, &ca, std::chrono::seconds(5)));
  EXPECT_EQ(ca.sqlcode, 0);
  std::ifstream children("/proc/" + std::to_string(server_) + "/task/" + std::to_string(server_) + "/children");
  std::string worker;
  ASSERT_TRUE(children >> worker);
  kill(std::atoi(worker.c_str()), SIGSTOP);
  ASSERT_EQ(write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
  // Answered long before the call's own time (its text says by what).
  bool answered = ReadCallReply(fd, &ca, std::chrono::seconds(20));
  close(fd);
  kill(std::atoi(worker.c_str()), SIGCONT);
  ASSERT_TRUE(answered) << ServerLog();
  EXPECT_EQ(ca.sqlcode, kSqlcodeProcedureAbended);
  EXPECT_EQ(Text(ca.sqlerrmc, sizeof ca.sqlerrmc),
            "the worker did not take the request up within request_timeout (1 s)");
  EXPECT_TRUE(Eventually([&] { return ProcessEnded(std::atoi(worker.c_str())); }));
  Answer after = Call(probe_, "pid");
  EXPECT_EQ(after.code, 0) << after.ca.sqlerrmc;
  EXPECT_NE(after.text, worker);
  const std::string log = ServerLog();
  EXPECT_NE(log.find("answered a call by " + UserName(geteuid()) +
                     ": SQLCODE -1131, the worker did not take the request up"),
            std::string::npos)
      << log;
}

// A caller waits for its answer at most TQ5CALLWAIT seconds, whatever the
// server does: then the call fails, and the next one connects anew.
TEST_F(ProcedureFaultTest, ACallerWaitsForItsAnswerAtMostItsCallWait) {
  StartServer("workers = 2\ncall_timeout = 60\n");
  setenv("TQ5CALLWAIT", "1", 1);
  Answer late = Call(probe_, "sleep:20000");
  unsetenv("TQ5CALLWAIT");
  EXPECT_EQ(late.code, kSqlcodeProcedureAbended);
  EXPECT_EQ(Text(late.ca.sqlerrmc, sizeof late.ca.sqlerrmc), "no answer within TQ5CALLWAIT (1 s)");
  EXPECT_EQ(Call(probe_, "echo:after").text, "AFTER");
}

// Every worker's end is logged from its reaped status, with what it was
// doing: one killed while it waits for its caller, one that crashed in a
// call (whose caller learns the signal's name too).
TEST_F(ProcedureFaultTest, EveryWorkersEndIsLoggedWithHowItEnded) {
  StartServer("workers = 2\n");
  const std::string user = UserName(geteuid());
  auto LogHas = [this](const std::string& line) { return ServerLog().find(line + "\n") != std::string::npos; };
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    std::string worker = Call(probe_, "pid").text;
    kill(std::atoi(worker.c_str()), SIGKILL);
    // Killed as it waits for its caller, or still sending the answer.
    EXPECT_TRUE(Eventually([&] {
      return LogHas("the worker " + worker + " serving " + user + " ended by signal SIGKILL") ||
             LogHas("the worker " + worker + " of the call of " + probe_ + " by " + user + " ended by signal SIGKILL");
    })) << ServerLog();
  }
  std::string worker = Call(probe_, "pid").text;
  Answer crashed = Call(probe_, "crash");
  EXPECT_EQ(crashed.code, kSqlcodeProcedureAbended);
  EXPECT_EQ(Text(crashed.ca.sqlerrmc, sizeof crashed.ca.sqlerrmc),
            std::string("the worker that ran the call ") + kCrashEnd);
  const std::string log = ServerLog();
  EXPECT_NE(log.find("the worker " + worker + " of the call of " + probe_ + " by " + user + " " + kCrashEnd),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("answered the call of " + probe_ + " by " + user +
                     ": SQLCODE -1131, the worker that ran the call " + kCrashEnd),
            std::string::npos)
      << log;
}

// One server serves a database directory: a second is refused with a
// word and leaves the first's socket alone; a server that stops removes
// the socket only while it is still its own.
TEST_F(ProcedureFaultTest, ASecondServerIsRefusedAndASocketNotItsOwnIsLeft) {
  StartServer();
  const std::string config = directory_ + "/tq5srv.conf";
  const std::string secondLog = directory_ + "/second.log";
  pid_t second = LaunchProcedureServer(TQ5SRV_PROGRAM, config, secondLog);
  ASSERT_GT(second, 0);
  int status = -1;
  bool ended = Eventually([&] { return waitpid(second, &status, WNOHANG) == second; }, std::chrono::seconds(30));
  if (!ended) StopLaunchedProcess(second);
  std::ifstream file(secondLog);
  std::string refusal((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(ended) << refusal;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(refusal.find("tq5srv: another server already serves " + directory_ + " (process " +
                         std::to_string(server_) + "): " + directory_ + "/run/tq5srv.lock is held"),
            std::string::npos)
      << refusal;
  EXPECT_EQ(Call(probe_, "echo:still").text, "STILL");
  // Someone else's socket in its place stays when the server stops.
  const std::string socket = ProcedureServerSocketPath();
  fs::rename(socket, socket + ".moved");
  std::ofstream(socket) << "another's";
  StopLaunchedProcess(server_);
  server_ = -1;
  EXPECT_TRUE(fs::exists(socket));
  fs::remove(socket);
  fs::remove(socket + ".moved");
  // The lock went with the server: another starts.
  StartServer();
  EXPECT_EQ(Call(probe_, "echo:again").text, "AGAIN");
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
  // The caller's next call, sent as soon as the answer came, runs on
  // another worker: the one that ended had not read it.
  Answer next = Call(probe_, "pid");
  EXPECT_EQ(next.code, 0) << next.ca.sqlerrmc;
  EXPECT_NE(next.text, "");
  EXPECT_NE(next.text, worker);
  EXPECT_EQ(Call(probe_, "echo:after").text, "AFTER");
  EXPECT_NE(ServerLog().find("worker_memory"), std::string::npos) << ServerLog();
  EXPECT_TRUE(Eventually([&] {
    return ServerLog().find("the worker " + worker + " serving " + UserName(geteuid()) + " exited with status 0") !=
           std::string::npos;
  })) << ServerLog();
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

// While a procedure's database is down, each failed call is one line of
// the log with its SQLCODE: the console's error box of the failed connect
// is no output of the procedure's.
TEST_F(ProcedureFaultTest, WhileTheDatabaseIsDownEachFailedCallIsOneLineOfTheLog) {
  AddDataSource("unreachable", UnreachablePostgresDataSource(directory_));
  StartServer();
  SetProcedureCallDatabase("unreachable");
  constexpr int kCalls = 3;
  const std::string noPackage(kSqlaProgramIdLength, 'N');
  for (int i = 0; i < kCalls; ++i) {
    Answer failed = Call(probe_, "embedded-fail:" + noPackage + ":1");
    EXPECT_EQ(failed.ca.sqlcode, kSqlcodeDatabaseFailure);
    EXPECT_EQ(failed.text, std::to_string(kSqlcodeNoConnection));
  }
  SetProcedureCallDatabase(nullptr);
  EXPECT_EQ(Call(probe_, "echo:after").text, "AFTER");
  const std::string log = ServerLog();
  EXPECT_EQ(log.find(" printed: "), std::string::npos) << log;
  const std::string line = "the call of " + probe_ + " by " + UserName(geteuid()) + " failed: SQLCODE " +
                           std::to_string(kSqlcodeDatabaseFailure);
  size_t count = 0;
  for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++count;
  EXPECT_EQ(count, static_cast<size_t>(kCalls)) << log;
}

}  // namespace
