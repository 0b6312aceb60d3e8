#include "dbclient/procserver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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
#include "dbclient/proclog.h"
#include "dbclient/procsocket.h"
#include "dbclient/procwire.h"
#include "dbclient/procworker.h"
#include "dbclient/sqlcodes.h"
#include "dbclient/sqleproc.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long a worker whose caller hung up may take to report that it
// answered (the caller may have closed right after reading the reply)
// before the worker is killed.
constexpr auto kHangupGrace = std::chrono::milliseconds(500);
// How long a worker that began to send its reply counts as about to be
// idle, so that a waiting caller takes it rather than a new worker.
constexpr auto kSoonIdle = std::chrono::seconds(1);
// The most answered callers' connections kept open for their next call;
// beyond it the longest unused one is closed (its caller connects again).
constexpr size_t kKeptCallersMax = 256;

volatile sig_atomic_t stopping = 0;

void Stop(int) { stopping = 1; }

enum class WorkerState { kIdle, kReading, kRunning, kReplying };

struct Worker {
  pid_t pid = -1;
  int control = -1;
  WorkerState state = WorkerState::kIdle;
  int caller = -1;  // the server's copy of the current caller's connection
  std::string user;
  Clock::time_point callStarted;
  Clock::time_point replyStarted;
  std::optional<Clock::time_point> hungUp;
};

// A caller that waits for a worker.
struct Waiting {
  int fd;
  std::string user;
  Clock::time_point deadline;
};

// An answered caller's connection, kept for its next call: its user was
// verified when it connected.
struct Kept {
  int fd;
  std::string user;
};

class Server {
public:
  Server(const ServerConfig& config, const std::string& configPath, const std::string& program)
      : config_(config), configPath_(configPath), program_(program) {}

  int Run();

private:
  bool Listen();
  void Accept();
  void Refuse(int fd, int32_t code, const std::string& token);
  void Enqueue(int fd, const std::string& user);
  void Keep(int fd, const std::string& user);
  void KeptSpoke(size_t index);
  bool HandOver(Worker& worker, int fd, const std::string& user);
  void ServeQueue();
  Worker* IdleWorker();
  bool StartWorker();
  void WorkerSpoke(size_t index);
  void EndWorker(size_t index, int32_t code, const std::string& token);
  void KeepTime();
  std::optional<Clock::time_point> NextDeadline() const;
  std::vector<std::string> WorkerEnvironment() const;

  const ServerConfig& config_;
  std::string configPath_;
  std::string program_;
  std::string socketPath_;
  int listener_ = -1;
  std::vector<Worker> workers_;
  std::deque<Waiting> queue_;
  std::deque<Kept> kept_;  // the longest unused first
  std::vector<struct pollfd> watched_;  // what a round of the loop waits on
  // The signal mask the server started with: workers start with it, and
  // the server's wait is the one place a stop signal reaches it.
  sigset_t startMask_;
};

bool Server::Listen() {
  std::string error;
  if (!PrepareRunDirectory(&error)) {
    std::fprintf(stderr, "tq5srv: %s\n", error.c_str());
    return false;
  }
  socketPath_ = ProcedureServerSocketPath();
  // The socket is bound and listening under a name of its own, then renamed
  // into place: a caller that finds the socket can connect at once.
  const std::string bindPath = socketPath_ + ".new";
  struct sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  if (bindPath.size() >= sizeof address.sun_path) {
    std::fprintf(stderr, "tq5srv: the socket path is too long: %s\n", socketPath_.c_str());
    return false;
  }
  std::memcpy(address.sun_path, bindPath.c_str(), bindPath.size() + 1);
  listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  unlink(bindPath.c_str());
  // The socket is made with no access and opened to everyone once it is
  // there: whom the server serves, the peers' credentials decide.
  mode_t mask = umask(0777);
  bool bound = listener_ >= 0 && bind(listener_, reinterpret_cast<struct sockaddr*>(&address), sizeof address) == 0;
  umask(mask);
  if (!bound || chmod(bindPath.c_str(), 0666) != 0 || listen(listener_, SOMAXCONN) != 0 ||
      rename(bindPath.c_str(), socketPath_.c_str()) != 0) {
    std::fprintf(stderr, "tq5srv: %s: %s\n", socketPath_.c_str(), std::strerror(errno));
    unlink(bindPath.c_str());
    return false;
  }
  return true;
}

void Server::Refuse(int fd, int32_t code, const std::string& token) {
  WireWriter out;
  out.Raw(kReplyMagic, sizeof kReplyMagic);
  out.I32(0);
  sqlca ca;
  SqlcaClear(&ca);
  SqlcaSetClientError(&ca, code, token.c_str());
  WriteSqlca(out, ca);
  out.U8(0);
  // A caller that does not read its answer does not hold the server.
  WriteFrame(fd, out.Bytes(), std::chrono::seconds(1));
  close(fd);
}

Worker* Server::IdleWorker() {
  for (Worker& worker : workers_) {
    if (worker.state == WorkerState::kIdle) return &worker;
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

bool Server::StartWorker() {
  int channel[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) return false;
  // The worker's end becomes its descriptor 3 (a dup2 onto itself would
  // keep close-on-exec).
  int workerEnd = channel[1];
  if (workerEnd == 3) {
    workerEnd = fcntl(channel[1], F_DUPFD_CLOEXEC, 4);
    close(channel[1]);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, workerEnd, 3);
  std::vector<std::string> environment = WorkerEnvironment();
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string worker = "--worker";
  char* argv[] = {program_.data(), worker.data(), configPath_.data(), nullptr};
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setsigmask(&attributes, &startMask_);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  int spawned = posix_spawn(&pid, program_.c_str(), &actions, &attributes, argv, envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(workerEnd);
  if (spawned != 0) {
    close(channel[0]);
    std::fprintf(stderr, "tq5srv: cannot start a worker: %s\n", std::strerror(spawned));
    return false;
  }
  Worker started;
  started.pid = pid;
  started.control = channel[0];
  workers_.push_back(std::move(started));
  return true;
}

// Gives the connection to the worker; the server keeps a copy, to answer
// the caller when the worker ends without answering and to see the caller
// hang up.
bool Server::HandOver(Worker& worker, int fd, const std::string& user) {
  if (!SendDescriptor(worker.control, fd, user)) return false;
  worker.state = WorkerState::kReading;
  worker.caller = fd;
  worker.user = user;
  worker.hungUp.reset();
  return true;
}

// Hands waiting callers to idle workers, starting workers while there are
// fewer than configured. A worker that is sending its reply will be idle
// soon: a caller waits for it rather than for a new worker.
void Server::ServeQueue() {
  while (!queue_.empty()) {
    Worker* worker = IdleWorker();
    if (worker == nullptr) {
      Clock::time_point now = Clock::now();
      size_t replying = std::count_if(workers_.begin(), workers_.end(), [now](const Worker& w) {
        return w.state == WorkerState::kReplying && now < w.replyStarted + kSoonIdle;
      });
      if (queue_.size() <= replying || static_cast<int>(workers_.size()) >= config_.workers ||
          !StartWorker())
        return;
      worker = &workers_.back();
    }
    Waiting waiting = queue_.front();
    queue_.pop_front();
    if (!HandOver(*worker, waiting.fd, waiting.user)) Refuse(waiting.fd, kSqlcodeServerBusy, "");
  }
}

void Server::Accept() {
  int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return;
  std::string user;
  if (!PeerUserName(fd, &user) ||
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
    Refuse(fd, kSqlcodeServerBusy, "");
    return;
  }
  queue_.push_back(Waiting{fd, user, Clock::now() + std::chrono::seconds(config_.requestTimeout)});
}

void Server::Keep(int fd, const std::string& user) {
  if (kept_.size() >= kKeptCallersMax) {
    close(kept_.front().fd);
    kept_.pop_front();
  }
  kept_.push_back(Kept{fd, user});
}

// A kept connection has input: the caller's next request, or its hang-up.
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

// The worker ends (killed when it still runs); a caller it had not
// answered gets the code, when there is one.
void Server::EndWorker(size_t index, int32_t code, const std::string& token) {
  Worker& worker = workers_[index];
  close(worker.control);
  int status = 0;
  pid_t ended = waitpid(worker.pid, &status, WNOHANG);
  if (ended == 0) {
    kill(worker.pid, SIGKILL);
    waitpid(worker.pid, nullptr, 0);
  } else if (ended == worker.pid && WIFSIGNALED(status)) {
    LogServerEvent("the worker " + std::to_string(worker.pid) + " ended by signal " +
                   std::to_string(WTERMSIG(status)));
  }
  if (worker.caller >= 0) {
    if (code != 0 && worker.state != WorkerState::kReplying)
      Refuse(worker.caller, code, token);
    else
      close(worker.caller);
  }
  workers_.erase(workers_.begin() + static_cast<long>(index));
}

// A worker told how its call goes (all it told so far, in order), or
// ended.
void Server::WorkerSpoke(size_t index) {
  Worker& worker = workers_[index];
  char messages[16];
  ssize_t got = read(worker.control, messages, sizeof messages);
  if (got < 0 && errno == EINTR) return;
  if (got <= 0) {
    // The worker ended (a crash, a limit): its caller learns it.
    bool answered = worker.state == WorkerState::kReplying || worker.state == WorkerState::kIdle;
    EndWorker(index, answered ? 0 : kSqlcodeProcedureAbended, "the worker that ran the call ended");
    return;
  }
  for (ssize_t i = 0; i < got; ++i) {
    switch (messages[i]) {
      case kWorkerCallRuns:
        worker.state = WorkerState::kRunning;
        worker.callStarted = Clock::now();
        break;
      case kWorkerReplying:
        worker.state = WorkerState::kReplying;
        worker.replyStarted = Clock::now();
        break;
      case kWorkerIdle:
        // The caller's connection stays open for its next call (a worker
        // that cannot read it on shuts it down, and its hang-up closes it).
        worker.state = WorkerState::kIdle;
        if (worker.caller >= 0) Keep(worker.caller, worker.user);
        worker.caller = -1;
        break;
      default:
        break;
    }
  }
}

// Ends what ran out of time: calls beyond the call timeout, workers whose
// callers hung up, callers that waited beyond the request timeout.
void Server::KeepTime() {
  Clock::time_point now = Clock::now();
  for (size_t i = workers_.size(); i-- > 0;) {
    Worker& worker = workers_[i];
    if (worker.state == WorkerState::kRunning && config_.callTimeout > 0 &&
        now >= worker.callStarted + std::chrono::seconds(config_.callTimeout)) {
      std::string token = "the call ran out of time (" + std::to_string(config_.callTimeout) + " s)";
      LogServerEvent("killed the worker of a call by " + worker.user + ": " + token);
      EndWorker(i, kSqlcodeProcedureAbended, token);
    } else if (worker.state != WorkerState::kIdle && worker.hungUp && now >= *worker.hungUp + kHangupGrace) {
      LogServerEvent("killed the worker of a call by " + worker.user + ": the caller hung up");
      EndWorker(i, 0, "");
    }
  }
  while (!queue_.empty() && now >= queue_.front().deadline) {
    Refuse(queue_.front().fd, kSqlcodeServerBusy, "");
    queue_.pop_front();
  }
}

std::optional<Clock::time_point> Server::NextDeadline() const {
  std::optional<Clock::time_point> next;
  auto consider = [&next](Clock::time_point at) {
    if (!next || at < *next) next = at;
  };
  for (const Worker& worker : workers_) {
    if (worker.state == WorkerState::kRunning && config_.callTimeout > 0)
      consider(worker.callStarted + std::chrono::seconds(config_.callTimeout));
    if (worker.state != WorkerState::kIdle && worker.hungUp) consider(*worker.hungUp + kHangupGrace);
    if (worker.state == WorkerState::kReplying && !queue_.empty()) {
      Clock::time_point soon = worker.replyStarted + kSoonIdle;
      if (soon > Clock::now()) consider(soon);
    }
  }
  if (!queue_.empty()) consider(queue_.front().deadline);
  return next;
}

int Server::Run() {
  if (!Listen()) return 1;
  struct sigaction action = {};
  action.sa_handler = Stop;
  sigemptyset(&action.sa_mask);
  // A stop signal is held back outside the wait: one that came between the
  // test of `stopping` and the wait would otherwise leave the wait blocked.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  sigprocmask(SIG_BLOCK, &stopSignals, &startMask_);
  sigset_t waitMask = startMask_;
  sigdelset(&waitMask, SIGTERM);
  sigdelset(&waitMask, SIGINT);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
  while (!stopping) {
    // The listener, each worker's control channel, the connection of
    // each busy worker's caller, for its hang-up only, and the kept
    // connections.
    std::vector<struct pollfd>& watched = watched_;
    watched.clear();
    watched.push_back({listener_, POLLIN, 0});
    for (const Worker& worker : workers_) watched.push_back({worker.control, POLLIN, 0});
    for (const Worker& worker : workers_) {
      bool watch = worker.caller >= 0 && !worker.hungUp;
      watched.push_back({watch ? worker.caller : -1, POLLRDHUP, 0});
    }
    const size_t keptAt = watched.size();
    for (const Kept& caller : kept_) watched.push_back({caller.fd, POLLIN | POLLRDHUP, 0});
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
      // Kept connections, then workers' messages before hang-ups are
      // judged, each from the last, so that erasing keeps the indexes.
      for (size_t i = watched.size() - keptAt; i-- > 0;) {
        if (watched[keptAt + i].revents != 0) KeptSpoke(i);
      }
      for (size_t i = count; i-- > 0;) {
        if (watched[1 + i].revents != 0) WorkerSpoke(i);
      }
    }
    KeepTime();
    if (ready > 0 && (watched[0].revents & POLLIN)) Accept();
    ServeQueue();
  }
  for (const Worker& worker : workers_) {
    kill(worker.pid, SIGTERM);
    close(worker.control);
    if (worker.caller >= 0) close(worker.caller);
  }
  for (const Worker& worker : workers_) waitpid(worker.pid, nullptr, 0);
  for (const Waiting& waiting : queue_) close(waiting.fd);
  for (const Kept& caller : kept_) close(caller.fd);
  close(listener_);
  unlink(socketPath_.c_str());
  return 0;
}

}  // namespace

int RunProcedureServer(const ServerConfig& config, const std::string& configPath,
                       const std::string& program) {
  Server server(config, configPath, program);
  return server.Run();
}
