/*
 * Filters messages by level, formats them into a fixed stack buffer and appends them to one
 * destination. That is either a stream kept open or a path reopened for each line; ZuLogSetFile
 * closes the old destination before it sets one of the two. With neither set, a message that
 * passes the mask is formatted and then dropped.
 */
#include "foundation/zulog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "foundation/zualloc.h"
#include "foundation/zuboundedformat.h"
#include "foundation/zustrutil.h"

namespace {

uint32_t g_levelMask = 0;
FILE* g_file = nullptr;   // the kept log file, flushed after each line
char* g_linePath = nullptr;  // the file opened anew for each line, when set

int OpenLogFile(const char* path, bool truncate) {
  // O_APPEND places each write at the current end of the file, and O_CLOEXEC keeps the descriptor
  // out of programs started by exec.
  int flags = O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC;
  return open(path, truncate ? flags | O_TRUNC : flags, 0600);
}

const char* LevelPrefix(uint32_t level) {
  switch (level) {
    case ZU_LOG_ERROR: return "ERROR: ";
    case ZU_LOG_WARNING: return "WARNING: ";
    case ZU_LOG_INFO: return "INFO: ";
    case ZU_LOG_DEBUG: return "DEBUG: ";
    case ZU_LOG_TRACE: return "TRACE: ";
    case ZU_LOG_ENTER: return "ENTER: ";
    case ZU_LOG_LEAVE: return "LEAVE: ";
    // A level that combines bits, such as 3, can pass the mask but gets no prefix.
    default: return "";
  }
}

void WriteToLinePath(const std::string& line) {
  int fd = OpenLogFile(g_linePath, false);
  if (fd < 0) return;  // the line is dropped
  ssize_t written = write(fd, line.data(), line.size());
  (void)written;  // a line that cannot be written is dropped as well
  close(fd);
}

}  // namespace

void ZuLogSetLevelMask(uint32_t mask) { g_levelMask = mask; }

uint32_t ZuLogLevelMask() { return g_levelMask; }

void ZuLog(uint32_t level, const char* format, ...) {
  // Mask 5 lets levels 1 and 4 through and stops 2.
  if ((level & g_levelMask) == 0) return;
  char message[ZuLogMessageSize];
  va_list args;
  va_start(args, format);
  ZuFormatBounded(message, sizeof(message), format, args);
  va_end(args);
  if (g_file != nullptr) {
    fprintf(g_file, "%s%s\n", LevelPrefix(level), message);
    // Enter and leave lines may wait in the stdio buffer until a line of another level or the
    // close flushes them.
    if (level != ZU_LOG_ENTER && level != ZU_LOG_LEAVE) fflush(g_file);
  } else if (g_linePath != nullptr) {
    WriteToLinePath(std::string(LevelPrefix(level)) + message + "\n");
  }
}

int32_t ZuLogSetFile(const char* path, int32_t append, int32_t reopenEachLine) {
  ZuLogCloseFile();
  if (path == nullptr || path[0] == '\0') return 0;
  int fd = OpenLogFile(path, append == 0);
  if (fd < 0) return 0;
  // The open above has already created or emptied the file; the opens for single lines do not
  // truncate, so earlier lines stay.
  if (reopenEachLine != 0) {
    close(fd);
    g_linePath = ZuStrDup(path);
    return g_linePath ? 1 : 0;
  }
  g_file = fdopen(fd, "a");
  if (g_file == nullptr) {
    // The stream owns the descriptor only once fdopen succeeds.
    close(fd);
    return 0;
  }
  return 1;
}

void ZuLogCloseFile() {
  if (g_file != nullptr) fclose(g_file);
  g_file = nullptr;
  ZuFree(g_linePath);
  g_linePath = nullptr;
}

void ZuLogEnterHook() {}

void ZuLogLeaveHook() {}
