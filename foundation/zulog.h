#pragma once
#include <cstdint>

// The levelled logger. A message is written only when its level shares a
// bit with the level mask, which is 0 (nothing logged) until it is set. Each
// line is the level's prefix ("ERROR: ", ...), the message and a line feed.

enum ZuLogLevel : uint32_t {
  ZU_LOG_ERROR = 1,
  ZU_LOG_WARNING = 2,
  ZU_LOG_INFO = 4,
  ZU_LOG_DEBUG = 256,
  ZU_LOG_TRACE = 512,
  ZU_LOG_ENTER = 1024,
  ZU_LOG_LEAVE = 2048,
};

// Size of the message buffer; a longer message is cut at a character.
inline constexpr int ZuLogMessageSize = 512;

void ZuLogSetLevelMask(uint32_t mask);
uint32_t ZuLogLevelMask();

// Formats and writes the message when the level is in the mask; otherwise
// the format and arguments are not looked at.
void ZuLog(uint32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Sends the log to the file at the path (created 0600, never through a
// symbolic link; emptied unless append is set). With reopenEachLine the file
// is opened for every line and closed after it. 1 when the file could be
// opened; 0 otherwise, and then nothing is logged until a later call
// succeeds.
int32_t ZuLogSetFile(const char* path, int32_t append, int32_t reopenEachLine);
// Stops writing to the file and closes it.
void ZuLogCloseFile();

// Called around traced calls; they do nothing.
void ZuLogEnterHook();
void ZuLogLeaveHook();
