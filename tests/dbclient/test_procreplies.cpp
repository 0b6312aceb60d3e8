// A worker's reply that does not reach its caller: a worker frozen
// halfway through it is ended at the request timeout, and a worker whose
// caller left before it answered serves on. Each against a server of the
// test's own, with the probe library's procedures.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dbclient/executesql.h"
#include "dbclient/procactivity.h"
#include "dbclient/procsocket.h"
#include "dbclient/procwire.h"
#include "dbclient/procworker.h"
#include "dbclient/sqlcodes.h"
#include "dbclient/tq5sqleproc.h"
#include "tests/dbclient/processwatch.h"
#include "tests/dbclient/procserver_fixture.h"
#include "tests/dbclient/rawcaller.h"

namespace {

namespace fs = std::filesystem;

using ProcedureReplyTest = ProcedureServerTest;

// The descriptor of this process's connection to the server, or -1.
int ServerConnectionDescriptor(pid_t server) {
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    const int fd = std::atoi(entry.path().filename().c_str());
    struct ucred peer = {};
    socklen_t length = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.pid == server) return fd;
  }
  return -1;
}

// The bytes of the BLOB that a call gives back untouched: a reply far
// larger than a socket holds.
constexpr uint32_t kReplyBlobBytes = 4u << 20;

// Calls the probe with the command and a BLOB output variable that comes
// back as it went: the call's SQLCODE and message.
std::string CallWithLargeReply(const std::string& procedure, const std::string& command) {
  char text[200] = {}, answer[200] = {};
  std::memcpy(text, command.data(), std::min(command.size(), sizeof text));
  int32_t count = 0;
  std::vector<char> blob(4 + kReplyBlobBytes, 'x');
  std::memcpy(blob.data(), &kReplyBlobBytes, 4);
  alignas(sqlda) char inBytes[SqldaSize(1)] = {};
  alignas(sqlda) char outBytes[SqldaSize(6)] = {};
  sqlda* in = reinterpret_cast<sqlda*>(inBytes);
  sqlda* out = reinterpret_cast<sqlda*>(outBytes);
  std::memcpy(in->sqldaid, "SQLDA   ", 8);
  in->sqln = in->sqld = 1;
  in->sqlvar[0] = sqlvar{kSqlTypeChar, sizeof text, text, nullptr, {}};
  std::memcpy(out->sqldaid, "SQLDA 2 ", 8);
  out->sqln = 6;
  out->sqld = 3;
  out->sqlvar[0] = sqlvar{kSqlTypeChar, sizeof answer, answer, nullptr, {}};
  out->sqlvar[1] = sqlvar{kSqlTypeInteger, 4, reinterpret_cast<char*>(&count), nullptr, {}};
  out->sqlvar[2] = sqlvar{kSqlTypeBlob, 0, blob.data(), nullptr, {}};
  std::memcpy(&out->sqlvar[3 + 2], &kReplyBlobBytes, 4);
  sqlca ca;
  const int code = sqleproc_api(procedure.c_str(), nullptr, in, out, &ca);
  return std::to_string(code) + " " + std::string(ca.sqlerrmc, strnlen(ca.sqlerrmc, sizeof ca.sqlerrmc));
}

// Whether the descriptor has a message within the bound.
bool MessageWithin(int fd, std::chrono::seconds bound) {
  struct pollfd watched = {fd, POLLIN, 0};
  return poll(&watched, 1, static_cast<int>(bound.count() * 1000)) == 1;
}

// A worker frozen (stopped, a debugger, a frozen cgroup) halfway through
// its reply is killed once the reply has made no progress for the request
// timeout, and its caller, whose reply came cut short, is answered that
// the call failed; the server answers other callers meanwhile. The caller
// runs in a process of its own, which the test stops while the reply is
// under way: the worker writes what the socket holds and waits.
TEST_F(ProcedureReplyTest, AWorkerFrozenHalfwayThroughItsReplyIsEndedAtTheRequestTimeout) {
  StartServer("workers = 2\nrequest_timeout = 1\ncall_timeout = 60\n");
  const std::string release = directory_ + "/release";
  int channel[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, channel), 0);
  // The caller hands the test its connection, once a first call made it,
  // and then tells how its call with the large reply ended.
  pid_t caller = fork();
  if (caller == 0) {
    close(channel[0]);
    setenv("TQ5CALLWAIT", "30", 1);
    const std::string worker = Call(probe_, "pid").text;
    if (!SendDescriptor(channel[1], ServerConnectionDescriptor(server_), worker)) _exit(1);
    const std::string ended = CallWithLargeReply(probe_, "await:" + release);
    _exit(send(channel[1], ended.data(), ended.size(), MSG_NOSIGNAL) > 0 ? 0 : 1);
  }
  close(channel[1]);
  ASSERT_GT(caller, 0);
  std::string worker;
  int connection = -1;
  ASSERT_TRUE(MessageWithin(channel[0], std::chrono::seconds(30)));
  ASSERT_TRUE(ReceiveMessage(channel[0], &worker, &connection));
  ASSERT_GE(connection, 0);
  const pid_t workerPid = std::atoi(worker.c_str());
  ASSERT_GT(workerPid, 0);
  // The call runs: the caller stops, the call ends, and the worker's reply
  // fills the caller's socket.
  pid_t started = 0;
  ASSERT_TRUE(Eventually([&] { return (std::ifstream(release + ".started") >> started) && started > 0; }));
  EXPECT_EQ(started, workerPid);
  kill(caller, SIGSTOP);
  int status = 0;
  EXPECT_EQ(waitpid(caller, &status, WUNTRACED), caller);
  EXPECT_TRUE(WIFSTOPPED(status));
  std::ofstream(release) << "go";
  int unread = 0;
  EXPECT_TRUE(Eventually([&] { return ioctl(connection, FIONREAD, &unread) == 0 && unread > 0; }));
  kill(workerPid, SIGSTOP);
  ioctl(connection, FIONREAD, &unread);
  EXPECT_LT(unread, static_cast<int>(kReplyBlobBytes));
  close(connection);
  Answer meanwhile = Call(probe_, "echo:meanwhile");
  EXPECT_EQ(meanwhile.text, "MEANWHILE") << meanwhile.code << " " << meanwhile.ca.sqlerrmc;
  kill(caller, SIGCONT);
  std::string ended;
  if (MessageWithin(channel[0], std::chrono::seconds(60))) {
    int none = -1;
    EXPECT_TRUE(ReceiveMessage(channel[0], &ended, &none));
  }
  kill(caller, SIGKILL);
  waitpid(caller, &status, 0);
  close(channel[0]);
  EXPECT_EQ(ended, std::to_string(kSqlcodeProcedureAbended) + " " + probe_) << ServerLog();
  EXPECT_TRUE(Eventually([&] { return ProcessEnded(workerPid); }));
  kill(workerPid, SIGCONT);
  EXPECT_NE(ServerLog().find("killed the worker " + worker + " serving " + UserName(geteuid()) +
                             ": the worker did not send its reply within request_timeout (1 s)"),
            std::string::npos)
      << ServerLog();
  Answer after = Call(probe_, "pid");
  EXPECT_EQ(after.code, 0) << after.ca.sqlerrmc;
  EXPECT_NE(after.text, worker);
}

// A procedure of the library mark: inserts the number, and answers in it
// how many rows its connection changed since it was opened.
constexpr const char* kMarkSource = R"(Sub Mark(n As Long, ind() As Integer, sqlca As SqlcaRecord)
  Dim changed As Long
  EXEC SQL INSERT INTO marks (v) VALUES (:n);
  EXEC SQL SELECT total_changes() INTO :changed;
  n = changed
End Sub
)";

// The one INTEGER variable of a call of Mark, in and out.
class MarkArea {
public:
  explicit MarkArea(int32_t value) : value_(value) {
    std::memcpy(area()->sqldaid, "SQLDA   ", 8);
    area()->sqln = area()->sqld = 1;
    area()->sqlvar[0] = sqlvar{kSqlTypeInteger, 4, reinterpret_cast<char*>(&value_), nullptr, {}};
  }
  sqlda* area() { return reinterpret_cast<sqlda*>(bytes_); }
  int32_t value() const { return value_; }

private:
  alignas(sqlda) char bytes_[SqldaSize(1)] = {};
  int32_t value_;
};

// Holds a worker with a call of the probe's "await:PATH", made from a
// thread of its own, until it goes out of scope.
class HeldWorker {
public:
  HeldWorker(std::string path, const std::function<void(const std::string&)>& call)
      : path_(std::move(path)), thread_([this, call] { call("await:" + path_); }) {}
  ~HeldWorker() {
    std::ofstream(path_) << "go";
    thread_.join();
  }
  HeldWorker(const HeldWorker&) = delete;
  HeldWorker& operator=(const HeldWorker&) = delete;

  // The worker's process id once the call runs (0 until then).
  pid_t Worker() const {
    pid_t pid = 0;
    std::ifstream(path_ + ".started") >> pid;
    return pid;
  }

private:
  std::string path_;
  std::thread thread_;
};

// A caller that leaves (closes its connection) after sending its request
// and before the answer: the worker's reply fails, and the worker gives
// the caller's connection back and serves the next call, on the database
// connection it keeps. The server is held stopped from the caller's leave
// until the worker has answered, so that the failed reply comes first (the
// server ends a worker still busy with a call half a second after its
// caller hung up). The server's other worker is kept busy throughout: the
// calls after go to the one whose reply failed.
TEST_F(ProcedureReplyTest, AWorkerWhoseCallerLeftBeforeItsAnswerServesOnWithItsConnection) {
  int16_t result = 0;
  ASSERT_EQ(ExecuteSQL("CREATE TABLE marks (v INTEGER)", &result, "marks"), nullptr) << CliDiagnosticBuffer();
  StartBuildingServer("marks");
  BuildThroughServer("mark", "Mark", kMarkSource, "marks");
  StopLaunchedProcess(server_);
  server_ = -1;
  StartBuildingServer("marks", "workers = 2\n");
  const std::string mark = procs_ + "/mark/mark!Mark";
  // The leaving caller's worker runs a first call on its connection.
  int leaving = ConnectToServer();
  ASSERT_GE(leaving, 0);
  MarkArea first(1);
  const std::string markRequest = CallRequest(mark, first.area(), first.area(), "marks");
  ASSERT_EQ(write(leaving, markRequest.data(), markRequest.size()), static_cast<ssize_t>(markRequest.size()));
  sqlca ca;
  ASSERT_TRUE(ReadCallReply(leaving, &ca, std::chrono::seconds(20), first.area())) << ServerLog();
  ASSERT_EQ(ca.sqlcode, 0) << ca.sqlerrmc;
  // The other worker waits for the test.
  HeldWorker other(directory_ + "/hold", [this](const std::string& command) { Call(probe_, command); });
  ASSERT_TRUE(Eventually([&] { return other.Worker() > 0; }));
  // The leaving caller's call, held until it left.
  const std::string release = directory_ + "/release";
  const std::string awaiting = CommandRequest(probe_, "await:" + release);
  ASSERT_EQ(write(leaving, awaiting.data(), awaiting.size()), static_cast<ssize_t>(awaiting.size()));
  pid_t worker = 0;
  ASSERT_TRUE(Eventually([&] { return (std::ifstream(release + ".started") >> worker) && worker > 0; }));
  ASSERT_NE(worker, other.Worker());
  WorkerActivity* activity = WorkerActivityOf(worker);
  ASSERT_NE(activity, nullptr);
  kill(server_, SIGSTOP);
  int status = 0;
  EXPECT_EQ(waitpid(server_, &status, WUNTRACED), server_);
  close(leaving);
  std::ofstream(release) << "go";
  EXPECT_TRUE(Eventually([&] { return activity->Phase() == WorkerPhase::kWaiting; }));
  UnmapWorkerActivity(activity);
  kill(server_, SIGCONT);
  // The same worker, its connection the same: one row more.
  MarkArea second(2);
  sqlca answered;
  EXPECT_EQ(sqleproc_api(mark.c_str(), nullptr, second.area(), second.area(), &answered), 0) << answered.sqlerrmc;
  EXPECT_EQ(second.value(), first.value() + 1);
  EXPECT_EQ(Call(probe_, "pid").text, std::to_string(worker));
  EXPECT_FALSE(ProcessEnded(worker));
  EXPECT_EQ(ServerLog().find("killed the worker"), std::string::npos) << ServerLog();
}

}  // namespace
