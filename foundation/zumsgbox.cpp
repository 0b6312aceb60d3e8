/*
 * Formats messages into fixed stack buffers and shows them as one-button console dialogs. Both
 * reporters go through ShowReport to ZuMessageBoxPrintf, and the fatal one then ends in ZuExit,
 * where an installed hook gets control before the process exits.
 */
#include "foundation/zumsgbox.h"

#include <atomic>
#include <cstdarg>
#include <cstdlib>

#include "foundation/zuboundedformat.h"
#include "platform/console_dialog.h"

namespace {

std::atomic<ZuFatalExitHook> g_fatalExitHook{nullptr};

constexpr const char* kOkButton[] = {"OK"};

void ShowNotice(FILE* out, const char* caption, const char* text, ConsoleDialogIcon icon) {
  ConsoleDialogShow({caption, text, icon, kOkButton, 0}, stdin, out);
}

// Shows the formatted report on standard error, under its heading line.
void ShowReport(const char* heading, const char* format, va_list args) {
  char report[ZuMessageBoxBufferSize];
  ZuFormatBounded(report, sizeof(report), format, args);
  // The report goes in as an argument, not as the format, so a '%' in it is printed as it stands.
  // The heading shares a buffer of the same size, so a report that fills the first buffer is cut
  // again here.
  ZuMessageBoxPrintf(stderr, "%s\n%s\n", heading, report);
}

}  // namespace

int ZuMessageBoxPrintf(FILE* stream, const char* format, ...) {
  if (stream == stdin) return -1;
  char text[ZuMessageBoxBufferSize];
  va_list args;
  va_start(args, format);
  int length = ZuFormatBounded(text, sizeof(text), format, args);
  va_end(args);
  ShowNotice(stream ? stream : stderr, "Information", text, ConsoleDialogIcon::Information);
  return length;
}

char* ZuInputBoxUnavailable(char* answer) {
  if (answer != nullptr) answer[0] = '\0';
  ShowNotice(stderr, "Error", "Unable to display input box", ConsoleDialogIcon::Error);
  return nullptr;
}

ZuFatalExitHook ZuSetFatalExitHook(ZuFatalExitHook hook) { return g_fatalExitHook.exchange(hook); }

void ZuExit(int32_t code) {
  // One load serves both the test and the call, so a hook swapped meanwhile cannot turn the
  // pointer NULL in between. A hook that throws never reaches the exit below.
  if (ZuFatalExitHook hook = g_fatalExitHook.load()) hook(code);
  exit(code);
}

void ZuFatalExit() { ZuExit(ZuFatalExitCode); }

void ZuReportFatal(const char* format, ...) {
  va_list args;
  va_start(args, format);
  ShowReport("Fatal Error:", format, args);
  va_end(args);
  ZuFatalExit();
}

void ZuReportError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  ShowReport("Error:", format, args);
  va_end(args);
}

char* ZuAskInput(int32_t, char* answer) { return ZuInputBoxUnavailable(answer); }
