/*
 * Writes each event as one line, stamped with local time and process id, to a process-wide
 * descriptor that can be replaced.
 */
#include "dbclient/proclog.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

int logDescriptor = STDERR_FILENO;

}  // namespace

void SetServerLogDescriptor(int fd) { logDescriptor = fd; }

void LogServerEvent(const std::string& text) {
  std::time_t now = std::time(nullptr);
  struct tm local;
  char stamp[32] = "";
  if (localtime_r(&now, &local) != nullptr) std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  // Control characters of the text are not sent raw to the log.
  std::string shown;
  // Without the cast, bytes from 0x80 up (UTF-8 text) would be negative where char is signed and
  // become '?'.
  for (char c : text) shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
  dprintf(logDescriptor, "%s tq5srv[%d]: %s\n", stamp, static_cast<int>(getpid()), shown.c_str());
}

std::string SignalName(int signal) {
  // SIGSEGV gives "SEGV" without the prefix; real-time signals give null.
  const char* abbreviation = sigabbrev_np(signal);
  return abbreviation != nullptr ? "SIG" + std::string(abbreviation) : std::to_string(signal);
}
