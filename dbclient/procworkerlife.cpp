#include "dbclient/procworkerlife.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "dbclient/proclog.h"

namespace {

// The guard: deaf to every signal but SIGKILL, it holds only the worker's
// pidfd and waits for the worker's end, then kills its process group
// (itself with it). Calls only what a forked child of a threaded program
// may call.
[[noreturn]] void GuardGroup(int worker) {
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, nullptr);
  if (worker > 0) close_range(0, static_cast<unsigned>(worker) - 1, 0);
  close_range(static_cast<unsigned>(worker) + 1, ~0u, 0);
  prctl(PR_SET_NAME, "tq5srv-guard");
  struct pollfd ended = {worker, POLLIN, 0};
  while (poll(&ended, 1, -1) < 0 && errno == EINTR) {
  }
  kill(0, SIGKILL);
  _exit(0);
}

// Starts the guard of the worker's process group. It is no child of the
// worker (a procedure that waits for any child of its own never waits for
// it): started through a child that ends at once, it is left to the
// system to reap.
bool StartGroupGuard(std::string* error) {
  int self = static_cast<int>(syscall(SYS_pidfd_open, getpid(), 0));
  if (self < 0) {
    *error = std::strerror(errno);
    return false;
  }
  pid_t between = fork();
  if (between == 0) {
    if (fork() == 0) GuardGroup(self);
    _exit(0);
  }
  int forked = errno;
  close(self);
  if (between < 0) {
    *error = std::strerror(forked);
    return false;
  }
  while (waitpid(between, nullptr, 0) < 0 && errno == EINTR) {
  }
  return true;
}

}  // namespace

bool TieWorkerToServer(int control) {
  struct ucred server = {};
  socklen_t size = sizeof server;
  if (getsockopt(control, SOL_SOCKET, SO_PEERCRED, &server, &size) != 0) return false;
  // A server that ended before the request took hold left the worker to
  // another parent.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != server.pid) return false;
  std::string error;
  if (!StartGroupGuard(&error)) {
    LogServerEvent("the worker runs without the guard of its process group: " + error);
  }
  return true;
}
