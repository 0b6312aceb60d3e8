#include "dbclient/consoleline.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace {

constexpr int kRestoringSignals[] = {SIGINT, SIGTERM, SIGQUIT, SIGHUP};
constexpr int kSignalCount = sizeof kRestoringSignals / sizeof kRestoringSignals[0];

// What the signal handler needs; written before the handlers go in.
volatile sig_atomic_t quietFd = -1;
struct termios savedTerminal;
struct sigaction previousActions[kSignalCount];

// Puts the terminal back, restores the signal's previous action and raises
// the signal again, so that it has the effect it would have had.
void RestoreAndRaise(int signal) {
  if (quietFd >= 0) tcsetattr(quietFd, TCSANOW, &savedTerminal);
  for (int i = 0; i < kSignalCount; ++i) {
    if (kRestoringSignals[i] == signal) sigaction(signal, &previousActions[i], nullptr);
  }
  raise(signal);
}

// Turns echo off for its lifetime and restores the terminal on the way out
// or on a terminating signal.
class QuietTerminal {
public:
  explicit QuietTerminal(int fd) {
    if (!isatty(fd) || tcgetattr(fd, &savedTerminal) != 0) return;
    struct sigaction action = {};
    action.sa_handler = RestoreAndRaise;
    sigemptyset(&action.sa_mask);
    quietFd = fd;
    for (int i = 0; i < kSignalCount; ++i) sigaction(kRestoringSignals[i], &action, &previousActions[i]);
    struct termios quiet = savedTerminal;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK);
    quiet.c_lflag |= ECHONL;
    tcsetattr(fd, TCSAFLUSH, &quiet);
    active_ = true;
  }
  ~QuietTerminal() {
    if (!active_) return;
    tcsetattr(quietFd, TCSANOW, &savedTerminal);
    for (int i = 0; i < kSignalCount; ++i) sigaction(kRestoringSignals[i], &previousActions[i], nullptr);
    quietFd = -1;
  }
  QuietTerminal(const QuietTerminal&) = delete;
  QuietTerminal& operator=(const QuietTerminal&) = delete;

private:
  bool active_ = false;
};

}  // namespace

long ReadConsoleLine(int fd, char* buffer, size_t size, bool echo) {
  if (size == 0) return -1;
  std::optional<QuietTerminal> quiet;
  if (!echo) quiet.emplace(fd);
  size_t kept = 0;
  bool any = false;
  for (;;) {
    char c;
    ssize_t got = read(fd, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    any = true;
    if (c == '\n') break;
    if (kept + 1 < size) buffer[kept++] = c;
  }
  buffer[kept] = '\0';
  quiet.reset();
  if (kept > 0 && buffer[kept - 1] == '\r') buffer[--kept] = '\0';
  return any ? static_cast<long>(kept) : -1;
}
