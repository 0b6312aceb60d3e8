#include "dbclient/procworker.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "dbclient/pathwatch.h"
#include "dbclient/procactivity.h"
#include "dbclient/proccallwire.h"
#include "dbclient/proclibraries.h"
#include "dbclient/proclog.h"
#include "dbclient/procsocket.h"
#include "dbclient/procwait.h"
#include "dbclient/procwire.h"
#include "dbclient/procworkerlife.h"
#include "dbclient/procworkerlimits.h"
#include "dbclient/runconnections.h"
#include "dbclient/sqlcodes.h"
#include "dbclient/sqlrun.h"

namespace {

// The longest entry name.
constexpr size_t kEntryNameMax = 63;
std::string currentCaller;
std::string currentDatabase;
std::string currentProcedure;
// Whether the current call's failure was reported (and logged) already.
bool failureReported = false;
int16_t holdFlag = 0;
// The wait for a caller's next request, over the worker's callers; the
// database connections it keeps close as they stay unused.
ShortWait nextRequest(WaitClosingIdleConnections);

bool IsEntryName(const std::string& name) {
  if (name.empty() || name.size() > kEntryNameMax) return false;
  if (!std::isalpha(static_cast<unsigned char>(name[0])) && name[0] != '_') return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

using ProcedureEntry = int (*)(void* data, sqlda* input, sqlda* output, sqlca* ca);

struct CallReply {
  int32_t result = 0;
  sqlca ca;
  sqlda* output = nullptr;
};

bool Answer(int fd, const CallReply& reply, std::chrono::milliseconds patience) {
  // Keeps its room from call to call.
  static WireWriter out;
  out.Clear();
  WriteCallReply(out, reply.result, reply.ca, reply.output);
  return WriteFrame(fd, out.Bytes(), patience);
}

// What a worker does; the server reads it (procactivity.h).
WorkerActivity* activity = nullptr;

// An allocation that failed for want of memory is noted for the server
// (which tells the caller why the worker ended), and fails as it would.
void OutOfMemory() {
  activity->NoteOutOfMemory();
  throw std::bad_alloc();
}

void OutOfProcessorTime() { activity->NoteOutOfProcessorTime(); }

// The stop signal (SIGTERM), held from the end of a run until its reply is
// sent: one that comes meanwhile is noted, and the worker ends by it once
// the reply is out. A flag rather than the signal mask, which would cost
// two system calls on every call. (During a BASIC run the adapter's run
// guard takes a stop signal, ends the run at its next safe point and has
// it noted here; between runs it hands the signal on here.)
volatile sig_atomic_t stopHeld = 0;
volatile sig_atomic_t stopCame = 0;

void EndByStop(int signal) {
  ::signal(signal, SIG_DFL);
  raise(signal);
}

void OnStop(int signal) {
  if (stopHeld != 0) {
    stopCame = signal;
    return;
  }
  EndByStop(signal);
}

void CatchStop() {
  struct sigaction action = {};
  action.sa_handler = OnStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
}

void HoldStop() {
  stopHeld = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void ReleaseStop() {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  stopHeld = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (stopCame != 0) EndByStop(stopCame);
}

// The connection of the call being served (-1 between calls), and the
// reply to a call whose run a fault in native code ended, prepared once:
// only its message is filled in, from the signal handler, when it is sent.
int servedConnection = -1;
struct FaultReply {
  std::string frame;  // the length, then the reply
  size_t messageAt = 0;  // where its SQLCA's message lies (PutSqlcaMessage)
} faultReply;

void PrepareFaultReply() {
  CallReply reply;
  reply.result = 1;
  SqlcaClear(&reply.ca);
  SqlcaSetClientError(&reply.ca, kSqlcodeProcedureAbended, "");
  WireWriter out;
  size_t messageAt = 0;
  WriteCallReply(out, reply.result, reply.ca, reply.output, &messageAt);
  faultReply.frame = FrameOf(out.Bytes());
  faultReply.messageAt = faultReply.frame.size() - out.Bytes().size() + messageAt;
}

// How a call leaves the caller's connection.
enum class Served {
  kGoOn,      // answered: the caller's next call may come on it
  kGiveBack,  // it cannot be read on (shut down): back to the server
  kEnd,       // the worker ends
};

// Ends a caller's connection that cannot be read on (a request cut short
// or left unread): the server keeps a caller's connection open for its
// next call otherwise.
void EndConnection(int fd) { shutdown(fd, SHUT_RDWR); }

// How a reply went.
enum class Replied {
  kSent,
  kCallerLeft,  // the caller closed its connection
  kStuck,       // it made no progress within the patience
};

Replied Reply(int fd, const CallReply& reply, std::chrono::milliseconds patience) {
  activity->Enter(WorkerPhase::kReplying);
  Replied replied = Answer(fd, reply, patience)              ? Replied::kSent
                    : errno == EPIPE || errno == ECONNRESET ? Replied::kCallerLeft
                                                            : Replied::kStuck;
  activity->Enter(WorkerPhase::kWaiting);
  return replied;
}

// After a reply: a caller that left gives its connection back to the
// server, which closes it, and the worker serves on; a reply that made no
// progress ends the worker.
Served AfterReply(int fd, Replied replied) {
  if (replied == Replied::kSent) return Served::kGoOn;
  if (replied == Replied::kStuck) return Served::kEnd;
  EndConnection(fd);
  return Served::kGiveBack;
}

Served ReplyAndGoOn(int fd, const CallReply& reply, std::chrono::milliseconds patience) {
  return AfterReply(fd, Reply(fd, reply, patience));
}

// Whether a poll saw the caller close its connection: a request it sent
// was given up on. (A caller that only shut down its writing waits for its
// answer: that is no hang-up.)
bool HungUp(const struct pollfd& caller) { return (caller.revents & (POLLHUP | POLLERR)) != 0; }

// Whether the caller closed its connection by now.
bool CallerHungUp(int fd) {
  struct pollfd caller = {fd, 0, 0};
  return poll(&caller, 1, 0) == 1 && HungUp(caller);
}

// Answers a call that did not run, and says so in the server's log.
Served AnswerError(int fd, int32_t code, const std::string& token, std::chrono::milliseconds patience) {
  LogServerEvent("a call by " + currentCaller + " did not run: SQLCODE " + std::to_string(code) + ", " + token);
  CallReply reply;
  SqlcaClear(&reply.ca);
  SqlcaSetClientError(&reply.ca, code, token.c_str());
  return ReplyAndGoOn(fd, reply, patience);
}

// Answers a call of a name that is no entry of its library.
Served AnswerNoSuchEntry(int fd, const std::string& procedure, std::chrono::milliseconds patience) {
  return AnswerError(fd, kSqlcodeProcedureNotFound, "no such entry " + procedure, patience);
}

// Serves one call on the connection; `firstRequest` for the first one;
// `hungUp` when the wait for a later one saw its caller hang up.
Served ServeCall(int fd, const ServerConfig& config, bool firstRequest, bool hungUp) {
  // The request has one deadline for the whole frame, and a reply that
  // makes no progress for as long ends the worker.
  const std::chrono::milliseconds patience = std::chrono::seconds(config.requestTimeout);
  auto deadline = std::chrono::steady_clock::now() + patience;
  activity->Enter(WorkerPhase::kReading);
  // Keeps its room from call to call.
  static std::string bytes;
  uint32_t unread = 0;
  FrameStatus status = ReadFrame(fd, &bytes, config.requestLimit, &unread, deadline);
  if (status == FrameStatus::kTooLarge) {
    Served served = AnswerError(fd, kSqlcodeRequestRefused,
                                "larger than " + std::to_string(config.requestLimit) + " bytes", patience);
    if (served != Served::kGoOn) return served;
    // The caller's request is read and dropped (as much as a client sends
    // at most), so that closing does not reset the connection before the
    // caller has read the answer.
    if (unread <= kDefaultRequestLimit && DiscardBytes(fd, unread, deadline)) return Served::kGoOn;
    EndConnection(fd);
    return Served::kGiveBack;
  }
  if (status != FrameStatus::kRead) {
    activity->Enter(WorkerPhase::kWaiting);
    EndConnection(fd);
    return Served::kGiveBack;
  }
  // A caller that hung up once it sent its request (it gave up waiting)
  // was answered already, or is gone: its call never runs. The wait that
  // saw a request saw such a hang-up too; the first came without it.
  if (hungUp || (firstRequest && CallerHungUp(fd))) {
    activity->Enter(WorkerPhase::kWaiting);
    LogServerEvent("a call by " + currentCaller + " did not run: the caller hung up");
    EndConnection(fd);
    return Served::kGiveBack;
  }
  // From here on the server keeps the call's time; a statement's wait for
  // a lock ends in time for the lock's error to be the answer.
  activity->Enter(WorkerPhase::kRunning);
  LimitRunLockWaits(std::chrono::seconds(config.callTimeout));
  // The first request came without the wait that takes in the changes of
  // the files the worker looks at: a change made before it was sent (a
  // rebuild the caller waited for) is known from here on.
  if (firstRequest) TakeInPathChanges();

  WireReader in(bytes.data(), bytes.size());
  CallRequestFields request;
  size_t budget = config.requestLimit;
  // The areas keep their room from call to call.
  static OwnedSqlda input, output;
  if (!ReadCallRequest(in, &request, &input, &output, &budget)) {
    return AnswerError(fd, kSqlcodeRequestRefused, "malformed request", patience);
  }
  const std::string& procedure = request.procedure;

  size_t bang = procedure.rfind('!');
  std::string entryName = bang == std::string::npos ? std::string{} : procedure.substr(bang + 1);
  if (bang == std::string::npos || !IsEntryName(entryName)) {
    return AnswerNoSuchEntry(fd, procedure, patience);
  }
  std::string reason;
  int32_t code = 0;
  void* library = LoadProcedureLibrary(procedure.substr(0, bang), config.procedureDirs, &code, &reason);
  if (library == nullptr && LoaderRanShort(reason)) {
    // The worker has too little memory or too few descriptors left to
    // serve: it ends, and its caller learns why.
    LogServerEvent("the worker ends: " + procedure + " by " + currentCaller + ": " + reason);
    AnswerError(fd, kSqlcodeProcedureAbended, reason, patience);
    return Served::kEnd;
  }
  if (library == nullptr) return AnswerError(fd, code, reason, patience);
  // Only an entry of the library's own: a name that one of its dependencies
  // defines (the C library's, say) is no procedure.
  void* entry = ProcedureLibraryEntry(library, entryName);
  if (entry == nullptr) return AnswerNoSuchEntry(fd, procedure, patience);

  // The data argument as the procedure takes it: a 16-bit length, the bytes.
  std::string dataArgument;
  if (request.hasData) {
    int16_t length = static_cast<int16_t>(request.data.size());
    dataArgument.assign(reinterpret_cast<const char*>(&length), sizeof length);
    dataArgument += request.data;
    dataArgument.push_back('\0');
  }
  CallReply reply;
  SqlcaClear(&reply.ca);
  reply.output = output.Area();
  currentDatabase = request.database;
  currentProcedure = procedure;
  failureReported = false;
  activity->SetProcedure(procedure);
  GrantCallProcessorTime(config);
  // The procedure's embedded SQL runs on one connection to the caller's
  // database (kept from an earlier call when one is), committed when the
  // procedure succeeded and rolled back otherwise; a commit that fails is
  // the caller's error.
  SqlRunBegin(request.database.c_str());
  servedConnection = fd;
  reply.result = reinterpret_cast<ProcedureEntry>(entry)(
      request.hasData ? dataArgument.data() : nullptr, input.Area(), output.Area(), &reply.ca);
  // A stop's SIGTERM ends only the run: from here until the reply is sent
  // it waits, so that a call whose work is committed is answered.
  HoldStop();
  servedConnection = -1;
  // A run that failed (a BASIC run-time error among others) is rolled back
  // and answered, and the worker serves on; a run a stop ended is answered
  // too, and the worker then ends by the stop.
  bool commit = reply.ca.sqlcode >= 0;
  sqlca ended;
  // A rollback that fails leaves the run's own failure to tell.
  if (SqlRunEnd(commit, &ended) != 0 && commit) reply.ca = ended;
  // A failed call is logged once: by the procedure's own report (a
  // run-time error, whole), else with the answer.
  if (reply.ca.sqlcode < 0 && !failureReported) {
    // A BASIC procedure's message comes padded with blanks.
    std::string message(reply.ca.sqlerrmc, strnlen(reply.ca.sqlerrmc, sizeof reply.ca.sqlerrmc));
    message.erase(message.find_last_not_of(' ') + 1);
    WorkerReportFailure(("SQLCODE " + std::to_string(reply.ca.sqlcode) + ", " + message).c_str());
  }
  currentDatabase.clear();
  currentProcedure.clear();
  std::fflush(stdout);
  std::fflush(stderr);
  // One where an allocation failed ends too, and the caller learns why.
  if (activity->OutOfMemory()) {
    SqlcaClear(&reply.ca);
    SqlcaSetClientError(&reply.ca, kSqlcodeProcedureAbended, "the worker ran out of memory");
    LogServerEvent("the worker ends: an allocation of the call of " + procedure + " by " + currentCaller +
                   " failed for want of memory");
  }
  // The entry's answer (1: the library may be unloaded, 2: keep it) is a
  // hint the worker does not take: the library stays while its file is
  // unchanged.
  Replied replied = Reply(fd, reply, patience);
  // Neither exit handlers nor destructors run over a state that is not
  // trusted.
  if (activity->OutOfMemory()) _exit(0);
  ReleaseStop();
  // A worker that came near a limit would fail the calls after this one:
  // it ends once this one is answered, before it reads another request,
  // and the server hands the caller's next call to another worker.
  if (replied != Replied::kStuck && NearWorkerLimits(config)) return Served::kEnd;
  return AfterReply(fd, replied);
}

// Serves the calls of the caller whose connection it was handed until the
// caller hangs up, the connection cannot be read on, or the server asks
// for this worker back. Between calls the server's asking goes first,
// before a byte of the caller's next request is read: the request then
// waits whole for the worker the server hands it to.
//
// The wait for the next request also watches the files the worker looks
// at: the wait that sees a request sees every change made before the
// request was sent. The first request on the connection came without that
// wait.
Served ServeCaller(int fd, int control, const ServerConfig& config) {
  bool hungUp = false;
  for (bool first = true;; first = false) {
    Served served = ServeCall(fd, config, first, hungUp);
    if (served != Served::kGoOn) return served;
    struct pollfd watched[3];
    int ready;
    bool changed;
    do {
      watched[0] = {control, POLLIN, 0};
      watched[1] = {fd, POLLIN, 0};
      watched[2] = {PathWatchDescriptor(), POLLIN, 0};
      ready = nextRequest.Poll(watched, 3);
      changed = ready > 0 && watched[2].revents != 0;
      if (changed) TakeInPathChanges();
    } while (changed && watched[0].revents == 0 && watched[1].revents == 0);
    if (ready < 0 || watched[0].revents != 0) return Served::kGiveBack;
    hungUp = HungUp(watched[1]);
  }
}

}  // namespace

const char* WorkerCaller() { return currentCaller.empty() ? nullptr : currentCaller.c_str(); }
const char* WorkerCallDatabase() { return currentDatabase.c_str(); }
int16_t WorkerHoldFlag() { return holdFlag; }

void WorkerReportFailure(const char* text) {
  failureReported = true;
  LogServerEvent("the call of " + currentProcedure + " by " + currentCaller + " failed: " +
                 (text != nullptr ? text : ""));
}

void WorkerStopAfterCall(int signal) { stopCame = signal; }

void WorkerAnswerFault(const char* text) {
  activity->NoteFault(text);
  const int fd = servedConnection;
  if (fd >= 0) {
    char* frame = faultReply.frame.data();
    PutSqlcaMessage(frame + faultReply.messageAt, text);
    activity->Enter(WorkerPhase::kReplying);
    // The socket takes a reply this short whole; one it does not leaves
    // the phase at replying, and the server closes the connection.
    ssize_t sent = send(fd, frame, faultReply.frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent == static_cast<ssize_t>(faultReply.frame.size())) activity->Enter(WorkerPhase::kWaiting);
  }
  _exit(1);
}

int RunWorker(int control, const ServerConfig& config) {
  // What a procedure starts inherits neither channel to the server: the
  // server sees this worker's end when it comes. What the worker's code
  // prints on standard output or error goes to the server (its standard
  // output), which logs it a line at a time; the worker's own events go
  // to the log itself.
  fcntl(control, F_SETFD, FD_CLOEXEC);
  fcntl(kWorkerActivityDescriptor, F_SETFD, FD_CLOEXEC);
  int log = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, kWorkerActivityDescriptor + 1);
  if (log >= 0 && dup2(STDOUT_FILENO, STDERR_FILENO) == STDERR_FILENO) SetServerLogDescriptor(log);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (!TieWorkerToServer(control)) return 1;
  CatchStop();
  holdFlag = config.hold;
  KeepRunConnections(config.connectionIdle);
  activity = MapWorkerActivity(kWorkerActivityDescriptor);
  if (activity == nullptr) return 1;
  LimitWorkerResources(config, OutOfProcessorTime);
  StartPathWatch();
  PrepareFaultReply();
  std::set_new_handler(OutOfMemory);
  for (;;) {
    std::string message;
    int fd = -1;
    struct pollfd serverMessage = {control, POLLIN, 0};
    WaitClosingIdleConnections(&serverMessage, 1);
    if (!ReceiveMessage(control, &message, &fd)) return 0;
    if (message == std::string(1, kControlGiveBack) && fd < 0) {
      // Asked for after this worker gave its caller back on its own.
      continue;
    }
    if (fd < 0 || message.empty() || message[0] != kControlCaller) {
      if (fd >= 0) close(fd);
      return 1;
    }
    currentCaller = message.substr(1);
    Served served = ServeCaller(fd, control, config);
    close(fd);
    currentCaller.clear();
    if (served == Served::kEnd || write(control, &kWorkerFree, 1) != 1) return 0;
  }
}
