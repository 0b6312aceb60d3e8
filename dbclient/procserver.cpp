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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dbclient/database.h"
#include "dbclient/procsocket.h"
#include "dbclient/procwire.h"
#include "dbclient/sqlcodes.h"
#include "dbclient/sqleproc.h"

namespace {

volatile sig_atomic_t stopping = 0;

void Stop(int) { stopping = 1; }

struct Worker {
  pid_t pid;
  int control;
  bool busy;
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
  Worker* IdleWorker();
  bool StartWorker();
  void WorkerSpoke(size_t index);
  std::vector<std::string> WorkerEnvironment() const;

  const ServerConfig& config_;
  std::string configPath_;
  std::string program_;
  std::string socketPath_;
  int listener_ = -1;
  std::vector<Worker> workers_;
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
  struct sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  if (socketPath_.size() >= sizeof address.sun_path) {
    std::fprintf(stderr, "tq5srv: the socket path is too long: %s\n", socketPath_.c_str());
    return false;
  }
  std::memcpy(address.sun_path, socketPath_.c_str(), socketPath_.size() + 1);
  listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  unlink(socketPath_.c_str());
  if (listener_ < 0 || bind(listener_, reinterpret_cast<struct sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 64) != 0) {
    std::fprintf(stderr, "tq5srv: %s: %s\n", socketPath_.c_str(), std::strerror(errno));
    return false;
  }
  chmod(socketPath_.c_str(), 0600);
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
  WriteFrame(fd, out.Bytes());
  close(fd);
}

Worker* Server::IdleWorker() {
  for (Worker& worker : workers_) {
    if (!worker.busy) return &worker;
  }
  if (static_cast<int>(workers_.size()) >= config_.workers || !StartWorker()) return nullptr;
  return &workers_.back();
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
  workers_.push_back(Worker{pid, channel[0], false});
  return true;
}

void Server::Accept() {
  int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return;
  std::string user;
  if (!PeerUserName(fd, &user) ||
      std::find(config_.users.begin(), config_.users.end(), user) == config_.users.end()) {
    Refuse(fd, kSqlcodeCallerRefused, user.empty() ? "(unknown)" : user);
    return;
  }
  Worker* worker = IdleWorker();
  if (worker == nullptr) {
    Refuse(fd, kSqlcodeServerBusy, "");
    return;
  }
  if (!SendDescriptor(worker->control, fd, user)) {
    Refuse(fd, kSqlcodeServerBusy, "");
    return;
  }
  worker->busy = true;
  close(fd);
}

// A worker finished a call, or ended.
void Server::WorkerSpoke(size_t index) {
  Worker& worker = workers_[index];
  char byte;
  ssize_t got = read(worker.control, &byte, 1);
  if (got == 1) {
    worker.busy = false;
    return;
  }
  if (got < 0 && errno == EINTR) return;
  close(worker.control);
  waitpid(worker.pid, nullptr, 0);
  workers_.erase(workers_.begin() + static_cast<long>(index));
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
    std::vector<struct pollfd> watched;
    watched.push_back({listener_, POLLIN, 0});
    for (const Worker& worker : workers_) watched.push_back({worker.control, POLLIN, 0});
    if (ppoll(watched.data(), watched.size(), nullptr, &waitMask) < 0) continue;
    // Workers first, from the last, so that erasing keeps the indexes.
    for (size_t i = watched.size() - 1; i >= 1; --i) {
      if (watched[i].revents != 0) WorkerSpoke(i - 1);
    }
    if (watched[0].revents & POLLIN) Accept();
  }
  for (const Worker& worker : workers_) {
    kill(worker.pid, SIGTERM);
    close(worker.control);
  }
  for (const Worker& worker : workers_) waitpid(worker.pid, nullptr, 0);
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
