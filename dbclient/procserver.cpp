#include "dbclient/procserver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "dbclient/database.h"
#include "dbclient/procactivity.h"
#include "dbclient/proccallwire.h"
#include "dbclient/proclistener.h"
#include "dbclient/proclog.h"
#include "dbclient/procsocket.h"
#include "dbclient/procwire.h"
#include "dbclient/procworker.h"
#include "dbclient/sqlcodes.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long a worker busy with a call whose caller hung up may take to give
// the connection back (the caller may have closed right after reading the
// reply) before the worker is killed.
constexpr auto kHangupGrace = std::chrono::milliseconds(500);
// The most answered callers' connections kept open for their next call;
// beyond it the longest unused one is closed (its caller connects again).
constexpr size_t kKeptCallersMax = 256;
// The most bytes of a worker's output taken at one time, and the longest
// line logged whole (a longer one is logged in parts).
constexpr size_t kOutputChunk = 4096;
constexpr int kOutputChunksAtOnce = 16;
// The most chunks taken once a worker ended (a program that left its
// process group may write on for ever).
constexpr int kOutputChunksAtEnd = 256;
// How often the server looks for a request left unread on a worker's
// connection (a worker frozen between its caller's calls).
constexpr auto kUnreadLookInterval = std::chrono::milliseconds(500);
// How long a worker that closed its channel has to be gone before it is
// killed (it is on its way out: its descriptors close before it ends).
constexpr int kExitGraceMs = 1000;
// How long a killed worker has to end before the server goes on without
// it (a process in an uninterruptible sleep ends only once it wakes); it
// is reaped once it ended.
constexpr int kKilledEndMs = 5000;
// What callers learn when the server stops before their call is answered.
constexpr char kStopping[] = "the server is stopping";

volatile sig_atomic_t stopping = 0;

void Stop(int) { stopping = 1; }

// A worker is free, or serves one caller's calls on its connection until
// it gives the connection back.
struct Worker {
  pid_t pid = -1;  // also its process group's: what it starts ends with it
  int ended = -1;  // readable once the process ended (its pidfd)
  int output = -1;  // what it prints on its standard output
  std::string printed;  // the part of its output's last line not yet logged
  int control = -1;
  WorkerActivity* activity = nullptr;  // what its call does
  int caller = -1;  // the server's copy of the connection it serves; -1: free
  std::string user;
  Clock::time_point handedOver;
  bool askedBack = false;
  std::optional<Clock::time_point> hungUp;
  // When the server first saw a request of its caller waiting unread, and
  // when the worker's phase then began (a new phase is a new look).
  std::optional<Clock::time_point> unreadSeen;
  Clock::time_point unreadPhase;
};

// Whether the worker waits for its caller's next request: it answered a
// call of this caller, and no other began. A worker that has not yet
// taken up the caller it was handed (a new one still starting, say) does
// not.
bool WaitsForItsCaller(const Worker& worker) {
  Clock::time_point since;
  return worker.caller >= 0 && worker.activity->Read(&since) == WorkerPhase::kWaiting &&
         since > worker.handedOver;
}

// Sends the signal to the worker's process group, and to the worker
// itself through its pidfd: a procedure may have moved it into another
// group.
void SignalWorker(const Worker& worker, int signal) {
  kill(-worker.pid, signal);
  syscall(SYS_pidfd_send_signal, worker.ended, signal, nullptr, 0);
}

// Whether the worker's caller waits for the answer of a call: the worker
// took its request up and has not begun to reply, or the request waits
// unread. A caller between its calls waits for nothing.
bool Unanswered(const Worker& worker) {
  if (worker.caller < 0) return false;
  switch (worker.activity->Phase()) {
    case WorkerPhase::kReading:
    case WorkerPhase::kRunning: return true;
    case WorkerPhase::kReplying: return false;
    case WorkerPhase::kWaiting: break;
  }
  char byte;
  return recv(worker.caller, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

// A caller that waits for a worker.
struct Waiting {
  int fd;
  std::string user;
  Clock::time_point deadline;
};

// A caller's connection that no worker serves, kept for its next call:
// its user was verified when it connected.
struct Kept {
  int fd;
  std::string user;
};

class Server {
public:
  Server(const ServerConfig& config, const std::string& program, int programFd)
      : config_(config), program_(program), programFd_(programFd) {}

  int Run();

private:
  void Accept();
  void Refuse(int fd, int32_t code, const std::string& token);
  void AnswerFailed(int fd, int32_t code, const std::string& token, const std::string& call);
  void Enqueue(int fd, const std::string& user);
  void Keep(int fd, const std::string& user);
  void DropHungUp(size_t index);
  void KeptSpoke(size_t index);
  bool HandOver(Worker& worker, int fd, const std::string& user);
  void ServeQueue();
  void AskWorkersBack();
  Worker* FreeWorker();
  // False, with why, when the worker could not be started.
  bool StartWorker(std::string* failure);
  void WorkerSpoke(size_t index);
  void WorkerEnded(size_t index);
  void LogOutput(Worker& worker, bool ended);
  void EndWorker(size_t index, int32_t code, const std::string& token);
  void Shutdown();
  void KeepTime();
  void ReapKilled();
  bool LeftUnread(Worker& worker, WorkerPhase phase, Clock::time_point since, Clock::time_point now);
  std::optional<Clock::time_point> NextDeadline() const;
  std::vector<std::string> WorkerEnvironment() const;

  const ServerConfig& config_;
  // The configuration as each worker is handed it (HandedServerConfig).
  int handedConfig_ = -1;
  std::string program_;
  int programFd_;  // the program the workers start from
  ServerListener listener_;
  std::vector<Worker> workers_;
  std::deque<Waiting> queue_;
  std::deque<Kept> kept_;  // the longest unused first
  std::vector<struct pollfd> watched_;  // what a round of the loop waits on
  std::vector<pid_t> unreaped_;  // killed workers that had not ended yet
  Clock::time_point lastUnreadLook_;
  // The signal mask the server started with: workers start with it, and
  // the server's wait is the one place a stop signal reaches it.
  sigset_t startMask_;
};

void Server::Refuse(int fd, int32_t code, const std::string& token) {
  sqlca ca;
  SqlcaClear(&ca);
  SqlcaSetClientError(&ca, code, token.c_str());
  WireWriter out;
  WriteCallReply(out, kServerOwnReply, ca, nullptr);
  // A caller that does not read its answer does not hold the server.
  WriteFrame(fd, out.Bytes(), std::chrono::seconds(1));
  close(fd);
}

// Answers a call that failed or never ran, and logs it with the call.
void Server::AnswerFailed(int fd, int32_t code, const std::string& token, const std::string& call) {
  LogServerEvent("answered " + call + ": SQLCODE " + std::to_string(code) + ", " + token);
  Refuse(fd, code, token);
}

// The call a caller waits with, for the log.
std::string WaitingCall(const std::string& user) { return "a call by " + user + " waiting for a worker"; }

Worker* Server::FreeWorker() {
  for (Worker& worker : workers_) {
    if (worker.caller < 0) return &worker;
  }
  return nullptr;
}

std::vector<std::string> Server::WorkerEnvironment() const {
  std::vector<std::string> environment;
  for (const std::string& name : config_.environment) {
    if (name == "TQ5DBDIR") continue;
    if (const char* value = std::getenv(name.c_str())) environment.push_back(name + "=" + value);
  }
  environment.push_back("TQ5DBDIR=" + DatabaseDirectory());
  return environment;
}

// The descriptor, moved above those a worker is given (a dup2 onto itself
// would keep close-on-exec, and one given first must not overwrite one
// still to give).
int AboveWorkerDescriptors(int fd) {
  if (fd < 0 || fd > kWorkerProgramDescriptor) return fd;
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, kWorkerProgramDescriptor + 1);
  close(fd);
  return moved;
}

// The program a worker starts from: the server's, on the worker's
// descriptor of it as the worker is made.
constexpr char kWorkerProgramPath[] = "/proc/self/fd/6";
static_assert(kWorkerProgramDescriptor == 6);

// Starts a worker in a process group of its own: its control channel on
// descriptor 3, its activity record on 4, the configuration on 5, its
// program on 6, standard output into a pipe whose lines the server logs,
// and no other descriptor of the server's above 6.
bool Server::StartWorker(std::string* failure) {
  auto cannotStart = [failure](int error) {
    *failure = std::string("a worker cannot start: ") + std::strerror(error);
    LogServerEvent(*failure);
    return false;
  };
  int activityFd = -1;
  WorkerActivity* activity = CreateWorkerActivity(&activityFd);
  if (activity == nullptr) return cannotStart(errno);
  activityFd = AboveWorkerDescriptors(activityFd);
  int channel[2] = {-1, -1}, output[2] = {-1, -1};
  if (activityFd < 0 || socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, channel) != 0 ||
      pipe2(output, O_CLOEXEC | O_NONBLOCK) != 0) {
    const int error = errno;
    for (int fd : {activityFd, channel[0], channel[1]})
      if (fd >= 0) close(fd);
    UnmapWorkerActivity(activity);
    return cannotStart(error);
  }
  // The worker's end of its output blocks: a worker that prints faster
  // than the log takes it waits.
  int outputEnd = AboveWorkerDescriptors(output[1]);
  if (outputEnd >= 0) fcntl(outputEnd, F_SETFL, 0);
  int workerEnd = AboveWorkerDescriptors(channel[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outputEnd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, workerEnd, kWorkerControlDescriptor);
  posix_spawn_file_actions_adddup2(&actions, activityFd, kWorkerActivityDescriptor);
  posix_spawn_file_actions_adddup2(&actions, handedConfig_, kWorkerConfigDescriptor);
  // The program goes last: a descriptor given before may lie where it goes.
  posix_spawn_file_actions_adddup2(&actions, programFd_, kWorkerProgramDescriptor);
  posix_spawn_file_actions_addclosefrom_np(&actions, kWorkerProgramDescriptor + 1);
  std::vector<std::string> environment = WorkerEnvironment();
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string worker = "--worker";
  char* argv[] = {program_.data(), worker.data(), nullptr};
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setsigmask(&attributes, &startMask_);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  pid_t pid = -1;
  int spawned = workerEnd >= 0 && outputEnd >= 0
                    ? posix_spawn(&pid, kWorkerProgramPath, &actions, &attributes, argv, envp.data())
                    : errno;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  for (int fd : {workerEnd, outputEnd, activityFd})
    if (fd >= 0) close(fd);
  int ended = spawned == 0 ? static_cast<int>(syscall(SYS_pidfd_open, pid, 0)) : -1;
  if (spawned == 0 && ended < 0) {
    spawned = errno;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  if (spawned != 0) {
    close(channel[0]);
    close(output[0]);
    UnmapWorkerActivity(activity);
    return cannotStart(spawned);
  }
  Worker started;
  started.pid = pid;
  started.ended = ended;
  started.output = output[0];
  started.control = channel[0];
  started.activity = activity;
  workers_.push_back(std::move(started));
  return true;
}

// Gives the connection to the worker, which serves the caller's calls on
// it until it gives it back; the server keeps a copy, to answer the caller
// when the worker ends without answering, to see the caller hang up, and
// to keep the connection once the worker gives it back.
bool Server::HandOver(Worker& worker, int fd, const std::string& user) {
  if (!SendDescriptor(worker.control, fd, std::string(1, kControlCaller) + user)) return false;
  worker.caller = fd;
  worker.user = user;
  worker.handedOver = Clock::now();
  worker.askedBack = false;
  worker.hungUp.reset();
  worker.unreadSeen.reset();
  return true;
}

// Asks workers that serve a caller for their connections back, one for
// each waiting caller beyond those already asked for: first those waiting
// for their caller's next call, which give it back at once; a busy one
// gives it back once its call is answered.
void Server::AskWorkersBack() {
  size_t asked = std::count_if(workers_.begin(), workers_.end(), [](const Worker& w) { return w.askedBack; });
  size_t wanted = queue_.size() > asked ? queue_.size() - asked : 0;
  for (bool waitingOnly : {true, false}) {
    for (Worker& worker : workers_) {
      if (wanted == 0) return;
      if (worker.caller < 0 || worker.askedBack) continue;
      if (waitingOnly && !WaitsForItsCaller(worker)) continue;
      if (send(worker.control, &kControlGiveBack, 1, MSG_DONTWAIT | MSG_NOSIGNAL) == 1) {
        worker.askedBack = true;
        --wanted;
      }
    }
  }
}

// Hands waiting callers to free workers, starting workers while there are
// fewer than configured, and asks for busy ones back beyond that.
void Server::ServeQueue() {
  while (!queue_.empty()) {
    Worker* worker = FreeWorker();
    if (worker == nullptr) {
      std::string failure;
      const bool started = static_cast<int>(workers_.size()) < config_.workers && StartWorker(&failure);
      if (!started && !failure.empty() && workers_.empty()) {
        // No worker runs that could free up: the callers learn why now.
        for (const Waiting& waiting : queue_)
          AnswerFailed(waiting.fd, kSqlcodeServerBusy, failure, WaitingCall(waiting.user));
        queue_.clear();
        return;
      }
      if (!started) {
        AskWorkersBack();
        return;
      }
      worker = &workers_.back();
    }
    Waiting waiting = queue_.front();
    queue_.pop_front();
    if (!HandOver(*worker, waiting.fd, waiting.user))
      AnswerFailed(waiting.fd, kSqlcodeServerBusy, "no worker could take the call", WaitingCall(waiting.user));
  }
}

void Server::Accept() {
  int fd = accept4(listener_.Descriptor(), nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return;
  std::string user, reason;
  PeerLookup lookup = PeerUserName(fd, &user, &reason);
  if (lookup == PeerLookup::kFailed) {
    // Who the caller is stays unknown: it is not refused as a stranger.
    const std::string token = "the server could not look the caller up: " + reason;
    AnswerFailed(fd, kSqlcodeServerBusy, token, "a new caller");
    return;
  }
  if (lookup == PeerLookup::kNoSuchUser ||
      std::find(config_.users.begin(), config_.users.end(), user) == config_.users.end()) {
    std::string shown = user.empty() ? "(unknown)" : user;
    LogServerEvent("refused the caller " + shown + ": not a configured user");
    Refuse(fd, kSqlcodeCallerRefused, shown);
    return;
  }
  Enqueue(fd, user);
}

// The caller waits for a worker, or is refused when the queue is full.
void Server::Enqueue(int fd, const std::string& user) {
  if (static_cast<int>(queue_.size()) >= config_.queue) {
    AnswerFailed(fd, kSqlcodeServerBusy, "the queue is full (queue " + std::to_string(config_.queue) + ")",
                 WaitingCall(user));
    return;
  }
  queue_.push_back(Waiting{fd, user, Clock::now() + std::chrono::seconds(config_.requestTimeout)});
}

// A waiting caller hung up: it gave up on its call (its wait ran out, say),
// which never runs.
void Server::DropHungUp(size_t index) {
  const Waiting waiting = queue_[index];
  queue_.erase(queue_.begin() + static_cast<long>(index));
  LogServerEvent("dropped " + WaitingCall(waiting.user) + ": the caller hung up");
  close(waiting.fd);
}

void Server::Keep(int fd, const std::string& user) {
  if (kept_.size() >= kKeptCallersMax) {
    close(kept_.front().fd);
    kept_.pop_front();
  }
  kept_.push_back(Kept{fd, user});
}

// A kept connection has input: the caller's next request, or its hang-up.
// The request stays unread for the worker it is handed to.
void Server::KeptSpoke(size_t index) {
  Kept caller = std::move(kept_[index]);
  kept_.erase(kept_.begin() + static_cast<long>(index));
  char byte;
  ssize_t got = recv(caller.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  if (got > 0) {
    Enqueue(caller.fd, caller.user);
  } else if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
    kept_.push_back(std::move(caller));
  } else {
    close(caller.fd);
  }
}

// The call the worker serves, for the log and its caller: a request not
// yet read whole names no procedure.
std::string CallOf(const Worker& worker, WorkerPhase phase) {
  const std::string procedure = worker.activity->Procedure();
  if (phase == WorkerPhase::kWaiting || phase == WorkerPhase::kReading || procedure.empty())
    return "a call by " + worker.user;
  return "the call of " + procedure + " by " + worker.user;
}

// Logs each whole line that the worker printed, but blank ones, with its
// caller and the procedure of its call; once it ended, the rest too.
void Server::LogOutput(Worker& worker, bool ended) {
  char chunk[kOutputChunk];
  for (int i = 0; i < (ended ? kOutputChunksAtEnd : kOutputChunksAtOnce); ++i) {
    ssize_t got = read(worker.output, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    worker.printed.append(chunk, static_cast<size_t>(got));
  }
  // The output is that of the last call the worker ran.
  const std::string call = CallOf(worker, WorkerPhase::kRunning) + " printed: ";
  const std::string& printed = worker.printed;
  size_t start = 0;
  while (start < printed.size()) {
    size_t newline = printed.find('\n', start);
    size_t end = newline == std::string::npos ? printed.size() : newline;
    if (end - start > kOutputChunk)
      end = start + kOutputChunk;  // a long line, in parts
    else if (newline == std::string::npos && !ended)
      break;  // the line goes on
    std::string line = printed.substr(start, end - start);
    if (line.find_first_not_of(" \t\r") != std::string::npos) LogServerEvent(call + line);  // blank lines say nothing
    start = end == newline ? end + 1 : end;
  }
  worker.printed.erase(0, start);
}

// How a reaped process ended, as the log and callers are told it.
std::string HowItEnded(const siginfo_t& ended) {
  if (ended.si_code == CLD_EXITED) return "exited with status " + std::to_string(ended.si_status);
  return "ended by signal " + SignalName(ended.si_status);
}

// What the worker was doing, for the log of its end.
std::string WorkersDoing(const Worker& worker, WorkerPhase phase) {
  if (worker.caller < 0) return "(idle)";
  if (phase == WorkerPhase::kWaiting) return "serving " + worker.user;
  return "of " + CallOf(worker, phase);
}

// The worker ends (killed with what it started when it still runs), is
// reaped, and its end is logged. A caller it had not answered gets the
// code, when there is one, with the token (how the worker ended when the
// token is empty); a caller whose next request it had not begun to read
// is served on by another worker.
void Server::EndWorker(size_t index, int32_t code, const std::string& token) {
  Worker& worker = workers_[index];
  close(worker.control);
  WorkerPhase phase = worker.activity->Phase();
  const bool servedOn = code == 0 && !stopping && !worker.hungUp && WaitsForItsCaller(worker);
  struct pollfd gone = {worker.ended, POLLIN, 0};
  const bool onItsOwn = poll(&gone, 1, 0) == 1;
  // Its process id names its group until it is reaped. The wait for its
  // end is bounded: a server that waited for ever would answer no call.
  SignalWorker(worker, SIGKILL);
  while (!onItsOwn && poll(&gone, 1, kKilledEndMs) < 0 && errno == EINTR) {
  }
  siginfo_t ended = {};
  const bool reaped = waitid(P_PID, static_cast<id_t>(worker.pid), &ended, WEXITED | WNOHANG) == 0 &&
                      ended.si_pid == worker.pid;
  if (!reaped) {
    LogServerEvent("the worker " + std::to_string(worker.pid) + " did not end within " +
                   std::to_string(kKilledEndMs / 1000) + " s of SIGKILL: it is reaped once it ends");
    unreaped_.push_back(worker.pid);
  }
  const std::string how = onItsOwn && reaped ? HowItEnded(ended) : "was killed";
  LogOutput(worker, true);
  LogServerEvent("the worker " + std::to_string(worker.pid) + " " + WorkersDoing(worker, phase) + " " + how);
  if (worker.caller >= 0) {
    if (code != 0 && phase != WorkerPhase::kReplying) {
      AnswerFailed(worker.caller, code, token.empty() ? "the worker that ran the call " + how : token,
                   CallOf(worker, phase));
    } else if (servedOn) {
      // Its next call, waiting or still to come, goes to another worker.
      Keep(worker.caller, worker.user);
    } else {
      close(worker.caller);
    }
  }
  UnmapWorkerActivity(worker.activity);
  close(worker.output);
  close(worker.ended);
  workers_.erase(workers_.begin() + static_cast<long>(index));
}

// The worker ended, or closed its channel and is ending (a crash, a
// limit, its memory margin): a caller whose call it had not answered
// learns it; one whose next request it had not begun to read is served
// on.
void Server::WorkerEnded(size_t index) {
  const Worker& worker = workers_[index];
  struct pollfd gone = {worker.ended, POLLIN, 0};
  while (poll(&gone, 1, kExitGraceMs) < 0 && errno == EINTR) {
  }
  std::string token;
  if (worker.activity->OutOfMemory())
    token = "the worker ran out of memory (worker_memory " + std::to_string(config_.workerMemory >> 20) + " MiB)";
  else if (worker.activity->OutOfProcessorTime())
    token = "the call used up its processor time (worker_cpu " + std::to_string(config_.workerCpu) + " s)";
  if (!token.empty())
    LogServerEvent("the worker " + std::to_string(worker.pid) + " of a call of " + worker.activity->Procedure() +
                   " by " + worker.user + " ended: " + token);
  // A worker that a fault in native code ended answered its caller itself,
  // with only what a signal handler may call: its log line is written here.
  const std::string fault = worker.activity->Fault();
  if (!fault.empty())
    LogServerEvent(CallOf(worker, WorkerPhase::kRunning) + " failed: " + fault);
  const bool unanswered = Unanswered(worker) && !(WaitsForItsCaller(worker) && !worker.hungUp);
  EndWorker(index, unanswered ? kSqlcodeProcedureAbended : 0, token);
}

// A worker gave its caller's connection back, or ended.
void Server::WorkerSpoke(size_t index) {
  Worker& worker = workers_[index];
  char message;
  ssize_t got = recv(worker.control, &message, 1, MSG_DONTWAIT);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (got <= 0) {
    WorkerEnded(index);
    return;
  }
  if (message != kWorkerFree || worker.caller < 0) return;
  // The connection stays open for the caller's next call (a worker that
  // cannot read it on shuts it down, and its hang-up closes it).
  if (worker.hungUp)
    close(worker.caller);
  else
    Keep(worker.caller, worker.user);
  worker.caller = -1;
  worker.askedBack = false;
  worker.hungUp.reset();
  worker.unreadSeen.reset();
}

// Whether the caller's request has waited on the worker's connection,
// unread or read in part, beyond the request timeout: the worker is frozen
// (stopped, traced, in a frozen cgroup) and will not answer. A request is
// noted when the server first sees it waiting, and the note lasts while
// the worker's phase does not change. A caller sends its next request only
// once it has the whole answer: one that waits while the worker is still
// noted as replying shows a worker frozen before it noted the reply sent.
bool Server::LeftUnread(Worker& worker, WorkerPhase phase, Clock::time_point since, Clock::time_point now) {
  const auto timeout = std::chrono::seconds(config_.requestTimeout);
  if (phase == WorkerPhase::kReading) return now >= since + timeout + kHangupGrace;
  char byte;
  if (phase == WorkerPhase::kRunning || recv(worker.caller, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) {
    worker.unreadSeen.reset();
    return false;
  }
  if (!worker.unreadSeen || worker.unreadPhase != since) {
    worker.unreadSeen = now;
    worker.unreadPhase = since;
  }
  return now >= *worker.unreadSeen + timeout;
}

// Ends what ran out of time: calls beyond the call timeout, workers busy
// with a call whose caller hung up, workers that left a request unread
// beyond the request timeout, callers that waited beyond it for a worker.
void Server::KeepTime() {
  Clock::time_point now = Clock::now();
  const bool lookForUnread = now >= lastUnreadLook_ + kUnreadLookInterval;
  if (lookForUnread) lastUnreadLook_ = now;
  for (size_t i = workers_.size(); i-- > 0;) {
    Worker& worker = workers_[i];
    if (worker.caller < 0) continue;
    Clock::time_point since;
    WorkerPhase phase = worker.activity->Read(&since);
    if (phase == WorkerPhase::kRunning && config_.callTimeout > 0 &&
        now >= since + std::chrono::seconds(config_.callTimeout)) {
      std::string token = "the call ran out of time (" + std::to_string(config_.callTimeout) + " s)";
      LogServerEvent("killed the worker of a call by " + worker.user + ": " + token);
      EndWorker(i, kSqlcodeProcedureAbended, token);
    } else if (worker.hungUp && now >= *worker.hungUp + kHangupGrace && !WaitsForItsCaller(worker)) {
      LogServerEvent("killed the worker of a call by " + worker.user + ": the caller hung up");
      EndWorker(i, 0, "");
    } else if (phase == WorkerPhase::kReplying && now >= since + std::chrono::seconds(config_.requestTimeout) +
                                                          kHangupGrace) {
      // The reply is cut short: its caller learns that the call failed.
      std::string token = "the worker did not send its reply within request_timeout (" +
                          std::to_string(config_.requestTimeout) + " s)";
      LogServerEvent("killed the worker " + std::to_string(worker.pid) + " serving " + worker.user + ": " + token);
      EndWorker(i, kSqlcodeProcedureAbended, token);
    } else if (lookForUnread && LeftUnread(worker, phase, since, now)) {
      std::string token = "the worker did not take the request up within request_timeout (" +
                          std::to_string(config_.requestTimeout) + " s)";
      LogServerEvent("killed the worker " + std::to_string(worker.pid) + " serving " + worker.user + ": " + token);
      // Its reply was whole (the caller sent its next request): the caller
      // is answered as one whose request waited.
      if (phase == WorkerPhase::kReplying) worker.activity->Enter(WorkerPhase::kWaiting);
      EndWorker(i, kSqlcodeProcedureAbended, token);
    }
  }
  while (!queue_.empty() && now >= queue_.front().deadline) {
    AnswerFailed(queue_.front().fd, kSqlcodeServerBusy,
                 "no worker was free within request_timeout (" + std::to_string(config_.requestTimeout) + " s)",
                 WaitingCall(queue_.front().user));
    queue_.pop_front();
  }
}

// Reaps the killed workers that have ended since.
void Server::ReapKilled() {
  std::erase_if(unreaped_, [](pid_t pid) {
    siginfo_t ended = {};
    return waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG) != 0 || ended.si_pid == pid;
  });
}

std::optional<Clock::time_point> Server::NextDeadline() const {
  std::optional<Clock::time_point> next;
  auto consider = [&next](Clock::time_point at) {
    if (!next || at < *next) next = at;
  };
  Clock::time_point now = Clock::now();
  for (const Worker& worker : workers_) {
    if (worker.caller < 0) continue;
    // A call that starts later than now runs out of time no sooner than a
    // call timeout from now: the server looks again then.
    Clock::time_point since;
    WorkerPhase phase = worker.activity->Read(&since);
    if (config_.callTimeout > 0)
      consider((phase == WorkerPhase::kRunning ? since : now) + std::chrono::seconds(config_.callTimeout));
    if (worker.hungUp && !WaitsForItsCaller(worker)) consider(*worker.hungUp + kHangupGrace);
    consider(lastUnreadLook_ + kUnreadLookInterval);
  }
  if (!queue_.empty()) consider(queue_.front().deadline);
  return next;
}

int Server::Run() {
  programFd_ = AboveWorkerDescriptors(programFd_);
  handedConfig_ = AboveWorkerDescriptors(HandedServerConfig(config_));
  if (programFd_ < 0 || handedConfig_ < 0) {
    std::fprintf(stderr, "tq5srv: cannot hand its program and configuration to workers: %s\n",
                 std::strerror(errno));
    return 1;
  }
  std::string error;
  if (!listener_.Open(&error)) {
    std::fprintf(stderr, "tq5srv: %s\n", error.c_str());
    return 1;
  }
  struct sigaction action = {};
  action.sa_handler = Stop;
  sigemptyset(&action.sa_mask);
  // A stop signal is held back outside the wait: one that came between the
  // test of `stopping` and the wait would otherwise leave the wait blocked.
  // A hang-up (the terminal of a server started in the background closed)
  // stops the server as SIGTERM does.
  constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  for (int signal : kStopSignals) sigaddset(&stopSignals, signal);
  sigprocmask(SIG_BLOCK, &stopSignals, &startMask_);
  sigset_t waitMask = startMask_;
  for (int signal : kStopSignals) {
    sigdelset(&waitMask, signal);
    sigaction(signal, &action, nullptr);
  }
  signal(SIGPIPE, SIG_IGN);
  while (!stopping) {
    // The listener, each worker's control channel, the connection of
    // each worker's caller, for its hang-up only (its requests go to the
    // worker and wake only the worker), and the kept connections.
    std::vector<struct pollfd>& watched = watched_;
    watched.clear();
    watched.push_back({listener_.Descriptor(), POLLIN, 0});
    for (const Worker& worker : workers_) watched.push_back({worker.control, POLLIN, 0});
    // A caller hangs up when it closes its connection (a caller that only
    // shut down its writing after its request waits for the answer).
    for (const Worker& worker : workers_) {
      bool watch = worker.caller >= 0 && !worker.hungUp;
      watched.push_back({watch ? worker.caller : -1, 0, 0});
    }
    for (const Worker& worker : workers_) watched.push_back({worker.ended, POLLIN, 0});
    for (const Worker& worker : workers_) watched.push_back({worker.output, POLLIN, 0});
    const size_t keptAt = watched.size();
    for (const Kept& caller : kept_) watched.push_back({caller.fd, POLLIN | POLLRDHUP, 0});
    // A waiting caller that closes its connection gave up on its call.
    const size_t queuedAt = watched.size();
    for (const Waiting& waiting : queue_) watched.push_back({waiting.fd, 0, 0});
    std::optional<Clock::time_point> deadline = NextDeadline();
    struct timespec wait = {};
    if (deadline) {
      auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(*deadline - Clock::now());
      if (left.count() > 0) {
        wait.tv_sec = static_cast<time_t>(left.count() / 1000000000);
        wait.tv_nsec = static_cast<long>(left.count() % 1000000000);
      }
    }
    int ready = ppoll(watched.data(), watched.size(), deadline ? &wait : nullptr, &waitMask);
    if (ready > 0) {
      size_t count = workers_.size();
      for (size_t i = 0; i < count; ++i) {
        if (watched[1 + count + i].revents != 0) workers_[i].hungUp = Clock::now();
      }
      // Waiting callers that hung up, kept connections, then workers'
      // messages before hang-ups are judged, each from the last, so that
      // erasing keeps the indexes.
      for (size_t i = watched.size() - queuedAt; i-- > 0;) {
        if (watched[queuedAt + i].revents != 0) DropHungUp(i);
      }
      for (size_t i = queuedAt - keptAt; i-- > 0;) {
        if (watched[keptAt + i].revents != 0) KeptSpoke(i);
      }
      for (size_t i = 0; i < count; ++i) {
        if (watched[1 + 3 * count + i].revents != 0) LogOutput(workers_[i], false);
      }
      for (size_t i = count; i-- > 0;) {
        if (watched[1 + 2 * count + i].revents != 0)
          WorkerEnded(i);
        else if (watched[1 + i].revents != 0)
          WorkerSpoke(i);
      }
    }
    KeepTime();
    if (!unreaped_.empty()) ReapKilled();
    if (ready > 0 && (watched[0].revents & POLLIN)) Accept();
    ServeQueue();
  }
  Shutdown();
  return 0;
}

// What the caller of a worker ended by a stop gets: a call that ran or was
// being read failed, a request still unread never ran.
int32_t StopCode(const Worker& worker) {
  if (!Unanswered(worker)) return 0;
  return worker.activity->Phase() == WorkerPhase::kWaiting ? kSqlcodeServerBusy : kSqlcodeProcedureAbended;
}

// Stops: no caller reaches the server any more, callers that wait for a
// worker learn that it stops, the workers get SIGTERM and a grace to end,
// and those still running then are killed; the callers of calls they had
// not answered learn that the server stops.
void Server::Shutdown() {
  LogServerEvent("stopping");
  listener_.Withdraw();
  const int listener = listener_.Descriptor();
  for (struct pollfd pending = {listener, POLLIN, 0}; poll(&pending, 1, 0) == 1;) {
    int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) break;
    AnswerFailed(fd, kSqlcodeServerBusy, kStopping, "a new caller");
  }
  listener_.Close();
  for (const Waiting& waiting : queue_) AnswerFailed(waiting.fd, kSqlcodeServerBusy, kStopping, WaitingCall(waiting.user));
  queue_.clear();
  for (const Kept& caller : kept_) close(caller.fd);
  kept_.clear();
  for (const Worker& worker : workers_) SignalWorker(worker, SIGTERM);
  Clock::time_point killAt = Clock::now() + std::chrono::seconds(config_.stopGrace);
  while (!workers_.empty()) {
    std::vector<struct pollfd>& watched = watched_;
    watched.clear();
    for (const Worker& worker : workers_) watched.push_back({worker.ended, POLLIN, 0});
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(killAt - Clock::now()).count();
    int ready = left > 0 ? poll(watched.data(), watched.size(), static_cast<int>(left)) : 0;
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    for (size_t i = workers_.size(); i-- > 0;) {
      if (watched[i].revents != 0) EndWorker(i, StopCode(workers_[i]), kStopping);
    }
  }
  for (size_t i = workers_.size(); i-- > 0;) {
    LogServerEvent("killed the worker " + std::to_string(workers_[i].pid) + ": it did not end within stop_grace (" +
                   std::to_string(config_.stopGrace) + " s)");
    EndWorker(i, StopCode(workers_[i]), kStopping);
  }
}

}  // namespace

int RunProcedureServer(const ServerConfig& config, const std::string& program, int programFd) {
  Server server(config, program, programFd);
  return server.Run();
}
