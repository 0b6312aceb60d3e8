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

// The guard: deaf to every signal but SIGKILL, it holds only the pidfds of
// the worker and of the server and waits for the end of either, then kills
// the worker's process group (itself with it): a procedure that cleared
// the worker's parent-death signal ends with the server all the same. Calls
// only what a forked child of a threaded program may call.
[[noreturn]] void GuardGroup(int worker, int server) {
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, nullptr);
  const int low = worker < server ? worker : server;
  const int high = worker < server ? server : worker;
  if (low > 0) close_range(0, static_cast<unsigned>(low) - 1, 0);
  if (high > low + 1) close_range(static_cast<unsigned>(low) + 1, static_cast<unsigned>(high) - 1, 0);
  close_range(static_cast<unsigned>(high) + 1, ~0u, 0);
  prctl(PR_SET_NAME, "tq5srv-guard");
  struct pollfd ended[2] = {{worker, POLLIN, 0}, {server, POLLIN, 0}};
  while (poll(ended, server >= 0 ? 2 : 1, -1) < 0 && errno == EINTR) {
  }
  kill(0, SIGKILL);
  _exit(0);
}

// Starts the guard of the worker's process group. It is no child of the
// worker (a procedure that waits for any child of its own never waits for
// it): started through a child that ends at once, it is left to the
// system to reap.
bool StartGroupGuard(pid_t serverPid, std::string* error) {
  int self = static_cast<int>(syscall(SYS_pidfd_open, getpid(), 0));
  if (self < 0) {
    *error = std::strerror(errno);
    return false;
  }
  int server = static_cast<int>(syscall(SYS_pidfd_open, serverPid, 0));
  if (server < 0) {
    *error = std::strerror(errno);
    close(self);
    return false;
  }
  pid_t between = fork();
  if (between == 0) {
    if (fork() == 0) GuardGroup(self, server);
    _exit(0);
  }
  int forked = errno;
  close(self);
  close(server);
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
  if (!StartGroupGuard(server.pid, &error)) {
    LogServerEvent("the worker runs without the guard of its process group: " + error);
  }
  return true;
}
