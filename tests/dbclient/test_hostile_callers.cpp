// Callers that try to reach more than procedures, or to hold the workers:
// each against a server of the test's own with small limits.
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dbclient/procsocket.h"
#include "dbclient/procwire.h"
#include "dbclient/sqlcodes.h"
#include "dbclient/tq5sqleproc.h"
#include "tests/dbclient/processwatch.h"
#include "tests/dbclient/procserver_fixture.h"
#include "tests/dbclient/rawcaller.h"
#include "tests/platform/unprivileged_child.h"

namespace {

namespace fs = std::filesystem;

// One input variable of the type, and as many output variables.
class Areas {
public:
  Areas(int count) : in_(SqldaSize(2 * count)), out_(SqldaSize(2 * count)) {
    for (sqlda* area : {in(), out()}) {
      std::memcpy(area->sqldaid, "SQLDA   ", 8);
      area->sqln = static_cast<int16_t>(count);
      area->sqld = static_cast<int16_t>(count);
    }
  }
  sqlda* in() { return reinterpret_cast<sqlda*>(in_.data()); }
  sqlda* out() { return reinterpret_cast<sqlda*>(out_.data()); }
  void Set(int i, int16_t type, int16_t length, char* value, char* answer) {
    in()->sqlvar[i] = sqlvar{type, length, value, nullptr, {}};
    out()->sqlvar[i] = sqlvar{type, length, answer, nullptr, {}};
  }

private:
  std::vector<char> in_, out_;
};

using HostileCallerTest = ProcedureServerTest;

TEST_F(HostileCallerTest, ANameThatOnlyADependencyDefinesIsNoEntry) {
  StartServer();
  std::string marker = directory_ + "/ran";
  // The data argument as the C library's system would read it: its length
  // bytes (two blanks) and a command.
  std::string command = "  touch " + marker + " #";
  std::vector<char> dataBytes(2 + 0x2020 + 1, ' ');
  sqlchar* data = reinterpret_cast<sqlchar*>(dataBytes.data());
  data->length = 0x2020;
  std::memcpy(data->data, command.data() + 2, command.size() - 2);
  for (const char* entry : {"system", "getpid"}) {
    SCOPED_TRACE(entry);
    Answer answer = Call(procs_ + "/tq5testprocs!" + entry, "echo:x", 200, data);
    EXPECT_EQ(answer.code, kSqlcodeProcedureNotFound);
  }
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_EQ(Call(probe_, "echo:own").text, "OWN");
}

// A path relative to the server's working directory names no library, even
// one that lies in a procedure directory.
TEST_F(HostileCallerTest, ARelativeProcedurePathIsRefused) {
  StartServer();
  std::string relative = fs::relative(procs_).string();
  ASSERT_FALSE(relative.empty());
  ASSERT_NE(relative[0], '/');
  EXPECT_EQ(Call(relative + "/tq5testprocs!probe", "echo:x").code, kSqlcodeProcedurePathRefused);
  EXPECT_EQ(Call(probe_, "echo:own").text, "OWN");
}

TEST_F(HostileCallerTest, ArgumentsThatDoNotFitTheParametersAreRefusedAndTheWorkerGoesOn) {
  BuildBasicProcedure(kUpperCase);
  // The object file's code page is the builder's: the workers get its
  // locale.
  StartServer(std::string(kBasicEnvironment) + "workers = 2\n");
  std::string worker = Call(probe_, "pid").text;
  char text[10] = "abc", answer[10] = {};
  {
    Areas areas(1);
    areas.Set(0, kSqlTypeChar, sizeof text, text, answer);
    sqlca ca;
    ASSERT_EQ(sqleproc_api(stretch().c_str(), nullptr, areas.in(), areas.out(), &ca), 0)
        << ca.sqlerrmc << ServerLog();
    EXPECT_STREQ(answer, "ABC");
  }
  // A BLOB whose bytes would be read as a String, an INTEGER read as a
  // String, and one argument too many.
  std::string blob = std::string("\x10\x00\x00\x00", 4) + std::string(16, 'A');
  int32_t number = 264;
  struct Case {
    const char* what;
    int16_t type;
    int16_t length;
    char* value;
    int count;
    const char* reason;
  };
  const Case cases[] = {
      {"BLOB", kSqlTypeBlob, 16, blob.data(), 1, "parameter 1 (s) of Stretch does not take BLOB (404)"},
      {"INTEGER", kSqlTypeInteger, 4, reinterpret_cast<char*>(&number), 1,
       "parameter 1 (s) of Stretch does not take INTEGER (496)"},
      {"surplus", kSqlTypeChar, sizeof text, text, 2, "Stretch takes 3 parameters, not 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<char> outputs(64, '\0');
    Areas areas(c.count);
    for (int i = 0; i < c.count; ++i) areas.Set(i, c.type, c.length, c.value, outputs.data() + 32 * i);
    sqlca ca;
    EXPECT_EQ(sqleproc_api(stretch().c_str(), nullptr, areas.in(), areas.out(), &ca), kSqlcodeRequestRefused);
    EXPECT_EQ(std::string(ca.sqlerrmc, strnlen(ca.sqlerrmc, sizeof ca.sqlerrmc)), c.reason);
    EXPECT_EQ(Call(probe_, "pid").text, worker);
  }
}

TEST_F(HostileCallerTest, ASecondUserIsServedWhenListedAndRefusedAndLoggedOtherwise) {
  if (geteuid() != 0 || getpwnam("nobody") == nullptr) GTEST_SKIP() << "needs root and the user nobody";
  // The way to the socket is open to others; the socket's own modes are
  // the server's.
  chmod(directory_.c_str(), 0755);
  auto callAsNobody = [this] {
    return RunUnprivileged([this] {
      Answer answer = Call(probe_, "caller");
      if (answer.code == kSqlcodeCallerRefused) return 2;
      return answer.code == 0 && answer.text == "nobody" ? 1 : 3;
    });
  };
  StartServer("user = nobody\nuser = " + UserName(geteuid()) + "\n");
  EXPECT_EQ(callAsNobody(), 1);
  StopLaunchedProcess(server_);
  server_ = -1;
  StartServer();
  EXPECT_EQ(callAsNobody(), 2);
  EXPECT_NE(ServerLog().find("refused the caller nobody"), std::string::npos) << ServerLog();
}

// A call whose reply is larger than the socket holds: a BLOB of 1 MiB that
// the procedure turns around.
std::string LargeReplyRequest(const std::string& procedure, std::vector<char>* blob) {
  constexpr uint32_t kBytes = 1u << 20;
  blob->assign(4 + kBytes, 'x');
  std::memcpy(blob->data(), &kBytes, 4);
  std::vector<char> in(SqldaSize(2)), out(SqldaSize(2));
  sqlda* input = reinterpret_cast<sqlda*>(in.data());
  sqlda* output = reinterpret_cast<sqlda*>(out.data());
  for (sqlda* area : {input, output}) {
    std::memcpy(area->sqldaid, "SQLDA 2 ", 8);
    area->sqln = 2;
    area->sqld = 1;
    area->sqlvar[0] = sqlvar{kSqlTypeBlob, 0, blob->data(), nullptr, {}};
    std::memcpy(&area->sqlvar[1], &kBytes, 4);
  }
  return CallRequest(procedure, input, output);
}

TEST_F(HostileCallerTest, ACallerThatNeverReadsItsReplyDoesNotHoldTheWorkers) {
  StartServer("workers = 2\nrequest_timeout = 3\n");
  std::vector<char> blob;
  std::string request = LargeReplyRequest(procs_ + "/tq5testprocs!transform", &blob);
  std::vector<int> silent;
  for (int i = 0; i < 2; ++i) {
    int fd = ConnectToServer();
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
    silent.push_back(fd);
  }
  // The next caller comes once their replies are under way (and half the
  // time a reply may make no progress later), and waits for a worker at
  // most that time.
  EXPECT_TRUE(Eventually([&] {
    for (int fd : silent) {
      int unread = 0;
      if (ioctl(fd, FIONREAD, &unread) != 0 || unread == 0) return false;
    }
    return true;
  }));
  usleep(1500 * 1000);
  Answer served = Call(probe_, "echo:served");
  EXPECT_EQ(served.text, "SERVED") << served.code << " " << served.ca.sqlerrmc << ServerLog();
  for (int fd : silent) close(fd);
}

// A caller keeps its worker between its calls only while nobody waits:
// a waiting caller gets it once the call under way is answered, and the
// caller that lost it gets it back in turn, each within the time a
// caller may wait.
TEST_F(HostileCallerTest, ACallerThatKeepsItsWorkerLosesItToAWaitingCaller) {
  StartServer("workers = 2\nrequest_timeout = 10\n");
  ASSERT_EQ(Call(probe_, "echo:first").text, "FIRST");
  // Two callers that call on and on, each holding a worker for most of two
  // seconds, and one that comes while they do.
  std::vector<Answer> kept(6);
  std::vector<std::thread> keepers;
  for (int k = 0; k < 2; ++k) {
    keepers.emplace_back([this, &kept, k] {
      for (int i = 0; i < 3; ++i) kept[3 * k + i] = Call(probe_, "sleep:700");
    });
  }
  usleep(100 * 1000);
  Answer waited = Call(probe_, "echo:waited");
  EXPECT_EQ(waited.text, "WAITED") << waited.code << " " << waited.ca.sqlerrmc;
  for (std::thread& keeper : keepers) keeper.join();
  for (const Answer& answer : kept) EXPECT_EQ(answer.text, "slept") << answer.code << " " << answer.ca.sqlerrmc;
}

// A call that does not run (a request that is no call, one over the
// limit, a procedure that is not there) is answered, and the server's log
// says what was answered to whom.
TEST_F(HostileCallerTest, ACallThatDoesNotRunIsAnsweredAndLogged) {
  StartServer("request_limit = 4096\n");
  const std::string garbage = "not a request";
  const struct {
    std::string frame;
    int32_t code;
    const char* text;
  } cases[] = {
      {std::string("\x0d\0\0\0", 4) + garbage, kSqlcodeRequestRefused, "malformed request"},
      {"hello there", kSqlcodeRequestRefused, "larger than 4096 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int fd = ConnectToServer();
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, c.frame.data(), c.frame.size()), static_cast<ssize_t>(c.frame.size()));
    sqlca ca;
    ASSERT_TRUE(ReadCallReply(fd, &ca, std::chrono::seconds(5)));
    close(fd);
    EXPECT_EQ(ca.sqlcode, c.code);
    EXPECT_EQ(std::string(ca.sqlerrmc, strnlen(ca.sqlerrmc, sizeof ca.sqlerrmc)), c.text);
  }
  EXPECT_EQ(Call(procs_ + "/tq5testprocs!nosuch", "echo:x").code, kSqlcodeProcedureNotFound);
  const std::string log = ServerLog();
  const std::string caller = getpwuid(geteuid())->pw_name;
  for (const std::string& line :
       {"SQLCODE " + std::to_string(kSqlcodeRequestRefused) + ", malformed request",
        "SQLCODE " + std::to_string(kSqlcodeRequestRefused) + ", larger than 4096 bytes",
        "SQLCODE " + std::to_string(kSqlcodeProcedureNotFound) + ", no such entry " + procs_ + "/tq5testprocs!nosuch"})
    EXPECT_NE(log.find("a call by " + caller + " did not run: " + line), std::string::npos) << line << "\n" << log;
}

// A caller sends its next request only once it has its answer: one that
// sends two at once loses its connection unanswered, and the worker goes
// on serving others.
TEST_F(HostileCallerTest, ACallerThatSendsTwoRequestsAtOnceLosesItsConnection) {
  StartServer("workers = 2\n");
  std::string worker = Call(probe_, "pid").text;
  int fd = ConnectToServer();
  ASSERT_GE(fd, 0);
  std::string twice = CallRequest(probe_, nullptr, nullptr) + CallRequest(probe_, nullptr, nullptr);
  ASSERT_EQ(write(fd, twice.data(), twice.size()), static_cast<ssize_t>(twice.size()));
  char byte;
  EXPECT_EQ(read(fd, &byte, 1), 0);
  close(fd);
  EXPECT_EQ(Call(probe_, "echo:after").text, "AFTER");
  EXPECT_EQ(Call(probe_, "pid").text, worker);
}

TEST_F(HostileCallerTest, TricklingCallersHoldAWorkerOnlyUntilTheirRequestDeadline) {
  StartServer("workers = 8\nrequest_timeout = 3\n");
  // Eight workers are started and idle first, so that each trickler's
  // deadline starts when it connects.
  std::vector<std::thread> warmers;
  for (int i = 0; i < 8; ++i) warmers.emplace_back([this] { Call(probe_, "sleep:300"); });
  for (std::thread& warmer : warmers) warmer.join();
  std::vector<std::thread> tricklers;
  std::string request = CallRequest(probe_, nullptr, nullptr);
  std::atomic<int> trickling = 0;
  for (int i = 0; i < 8; ++i) {
    tricklers.emplace_back([&request, &trickling] {
      int fd = ConnectToServer();
      for (size_t k = 0; fd >= 0 && k + 1 < request.size(); ++k) {
        if (send(fd, request.data() + k, 1, MSG_NOSIGNAL) != 1) break;
        if (k == 0) ++trickling;
        usleep(200 * 1000);
      }
      if (fd >= 0) close(fd);
    });
  }
  // The ninth comes once the eight hold the workers (and half their
  // deadline later), and waits for one.
  EXPECT_TRUE(Eventually([&] { return trickling.load() == 8; }));
  usleep(1500 * 1000);
  Answer ninth = Call(probe_, "echo:ninth");
  EXPECT_EQ(ninth.code, 0) << ninth.ca.sqlerrmc;
  EXPECT_EQ(ninth.text, "NINTH");
  for (std::thread& trickler : tricklers) trickler.join();
}

TEST_F(HostileCallerTest, ALoopingCallIsKilledAtTheCallTimeoutAndThePoolIsWholeAgain) {
  StartServer("workers = 2\ncall_timeout = 1\n");
  std::vector<Answer> looped(2);
  std::vector<std::thread> callers;
  for (Answer& answer : looped) callers.emplace_back([this, &answer] { answer = Call(probe_, "loop"); });
  for (std::thread& caller : callers) caller.join();
  for (const Answer& answer : looped) {
    EXPECT_EQ(answer.code, kSqlcodeProcedureAbended);
    EXPECT_EQ(std::string(answer.ca.sqlerrmc), "the call ran out of time (1 s)");
  }
  std::vector<Answer> after(2);
  callers.clear();
  for (Answer& answer : after) callers.emplace_back([this, &answer] { answer = Call(probe_, "sleep:200"); });
  for (std::thread& caller : callers) caller.join();
  for (const Answer& answer : after) EXPECT_EQ(answer.text, "slept");
  EXPECT_NE(ServerLog().find("the call ran out of time"), std::string::npos) << ServerLog();
}

TEST_F(HostileCallerTest, ACallerThatHangsUpEndsItsCallsWorker) {
  StartServer("workers = 2\ncall_timeout = 0\n");
  char command[200] = "loop";
  Areas areas(1);
  areas.Set(0, kSqlTypeChar, sizeof command, command, nullptr);
  areas.out()->sqld = 0;
  std::string request = CallRequest(probe_, areas.in(), areas.out());
  for (int i = 0; i < 2; ++i) {
    int fd = ConnectToServer();
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
    usleep(100 * 1000);
    close(fd);
  }
  // Both workers are free again.
  std::vector<Answer> after(2);
  std::vector<std::thread> callers;
  for (Answer& answer : after) callers.emplace_back([this, &answer] { answer = Call(probe_, "sleep:100"); });
  for (std::thread& caller : callers) caller.join();
  for (const Answer& answer : after) EXPECT_EQ(answer.text, "slept");
  EXPECT_NE(ServerLog().find("the caller hung up"), std::string::npos) << ServerLog();
}

// A caller that shuts its side for writing once its request is sent waits
// for its answer: its call runs to the end.
TEST_F(HostileCallerTest, ACallerThatHalfClosesAfterItsRequestGetsItsAnswer) {
  StartServer("workers = 2\n");
  char command[200] = "sleep:800";
  Areas areas(1);
  areas.Set(0, kSqlTypeChar, sizeof command, command, nullptr);
  areas.out()->sqld = 0;
  std::string request = CallRequest(probe_, areas.in(), areas.out());
  int fd = ConnectToServer();
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
  ASSERT_EQ(shutdown(fd, SHUT_WR), 0);
  sqlca ca;
  ASSERT_TRUE(ReadCallReply(fd, &ca)) << ServerLog();
  EXPECT_EQ(ca.sqlcode, 0) << ca.sqlerrmc;
  close(fd);
  EXPECT_EQ(ServerLog().find("the caller hung up"), std::string::npos) << ServerLog();
}

// A sanitized server sets no address-space limit (its shadow memory
// reserves more).
#ifndef TQ5_ADDRESS_SANITIZED
TEST_F(HostileCallerTest, AProcedureThatAllocatesWithoutEndIsEndedByTheWorkersMemoryLimit) {
  StartServer("worker_memory = 64M\n");
  Answer answer = Call(probe_, "hog");
  EXPECT_EQ(answer.code, kSqlcodeProcedureAbended);
  EXPECT_EQ(Call(probe_, "echo:after").text, "AFTER");
}
#endif

TEST_F(HostileCallerTest, ABurstBeyondTheQueueIsRefusedWithServerBusyAndNothingHangs) {
  StartServer("workers = 2\nqueue = 64\nrequest_timeout = 2\n");
  constexpr int kThreads = 50, kCallsEach = 4;
  std::atomic<int> served = 0, busy = 0, other = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int k = 0; k < kCallsEach; ++k) {
        Answer answer = Call(probe_, "echo:x");
        if (answer.code == 0 && answer.text == "X") ++served;
        else if (answer.code == kSqlcodeServerBusy) ++busy;
        else ++other;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(served + busy, kThreads * kCallsEach);
  EXPECT_EQ(other, 0);
  EXPECT_GT(served, 0);
}

// A caller refused for want of room is told why: the queue is full, or
// the server could not look the caller up (it ran out of descriptors), in
// which case it is no stranger.
TEST_F(HostileCallerTest, ACallerRefusedForWantOfRoomIsToldWhy) {
  StartServer("workers = 2\nqueue = 1\nrequest_timeout = 5\n");
  // Room for the caller's connection and no more: the user database
  // cannot be opened (a descriptor takes the lowest free number, and the
  // limit bounds the numbers).
  std::set<int> used;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(server_) + "/fd"))
    used.insert(std::atoi(entry.path().filename().c_str()));
  int free = 0;
  while (used.count(free) != 0) ++free;
  do ++free;
  while (used.count(free) != 0);
  struct rlimit before;
  ASSERT_EQ(prlimit(server_, RLIMIT_NOFILE, nullptr, &before), 0);
  struct rlimit tight = {static_cast<rlim_t>(free), before.rlim_max};
  ASSERT_EQ(prlimit(server_, RLIMIT_NOFILE, &tight, nullptr), 0);
  Answer unknown = Call(probe_, "echo:unknown");
  ASSERT_EQ(prlimit(server_, RLIMIT_NOFILE, &before, nullptr), 0);
  EXPECT_EQ(unknown.code, kSqlcodeServerBusy);
  EXPECT_EQ(std::string(unknown.ca.sqlerrmc, strnlen(unknown.ca.sqlerrmc, sizeof unknown.ca.sqlerrmc)),
            "the server could not look the caller up: Too many open files");
  EXPECT_EQ(ServerLog().find("not a configured user"), std::string::npos) << ServerLog();

  // Both workers held by calls that wait for the test to let them go; a
  // caller waits in the queue (taken in as it connects), and the next one
  // finds the queue full.
  const std::string release = directory_ + "/release";
  std::vector<Answer> held(2);
  std::vector<std::thread> holders;
  for (int i = 0; i < 2; ++i)
    holders.emplace_back([this, &held, &release, i] { held[i] = Call(probe_, "await:" + release + std::to_string(i)); });
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(Eventually([&] {
      pid_t worker = 0;
      return (std::ifstream(release + std::to_string(i) + ".started") >> worker) && worker > 0;
    }));
  }
  int waiting = ConnectToServer();
  EXPECT_GE(waiting, 0);
  Answer full = Call(probe_, "echo:full");
  EXPECT_EQ(full.code, kSqlcodeServerBusy);
  EXPECT_EQ(std::string(full.ca.sqlerrmc, strnlen(full.ca.sqlerrmc, sizeof full.ca.sqlerrmc)),
            "the queue is full (queue 1)");
  if (waiting >= 0) close(waiting);
  for (int i = 0; i < 2; ++i) std::ofstream(release + std::to_string(i)).close();
  for (std::thread& holder : holders) holder.join();
  for (const Answer& answer : held) EXPECT_EQ(answer.text, "released");
  const std::string user = getpwuid(geteuid())->pw_name;
  EXPECT_NE(ServerLog().find("answered a call by " + user +
                             " waiting for a worker: SQLCODE -1040, the queue is full (queue 1)"),
            std::string::npos)
      << ServerLog();
  EXPECT_EQ(Call(probe_, "echo:after").text, "AFTER");
}

}  // namespace
