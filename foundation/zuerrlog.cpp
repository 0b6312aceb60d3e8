#include "foundation/zuerrlog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "foundation/zuerror_internal.h"
#include "foundation/zuformat.h"

namespace {

char g_logName[80];

// Appends one formatted record. The file is created private to the user and
// a symbolic link in its place is refused, so the log never writes through
// a link planted under its name.
void AppendRecord(const char* format, ...) __attribute__((format(printf, 1, 2)));
void AppendRecord(const char* format, ...) {
  if (!g_logName[0]) return;
  int descriptor = open(g_logName, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (descriptor < 0) return;
  FILE* file = fdopen(descriptor, "a");
  if (!file) {
    close(descriptor);
    return;
  }
  va_list args;
  va_start(args, format);
  ZuVfprintf(file, format, args);
  va_end(args);
  fclose(file);
}

}  // namespace

int32_t record_filename(const char* name) {
  if (!name || strlen(name) >= sizeof g_logName) return -1;
  memcpy(g_logName, name, strlen(name) + 1);
  return 0;
}

const char* ErrorLogFileName() { return g_logName; }

void Record_LogMsg(const char* text) { AppendRecord("%s\n", text ? text : ""); }

void LogRunTimeError(const BiSymbol* procedure, const char* text, int32_t line) {
  AppendRecord("Runtime error: %s\n in %s, line %i\n", text, ZuSymbolName(procedure), line);
}

void LogSyntaxError(const char* text, const BiSourcePosition& position) {
  AppendRecord("Syntax Error in file: %s\n line:%i col:%i len:%i\n%s\n",
               ZuSymbolName(ZuCurrentModule()),
               position.line, position.column, position.length, text);
}
